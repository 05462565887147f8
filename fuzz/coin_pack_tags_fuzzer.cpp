// libFuzzer harness: any text as a coin pack's custom data. The tag reading must never
// crash, and a discount it reads is a whole number from 0 up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Debug.h"
#include "frontend/menu/ZUIResourceTile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Debug::loggerEnabled() = false;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CoinPackTags tags = CoinPackTags::Parse(text);
    if (tags.Discount < 0) std::abort();
    return 0;
}
