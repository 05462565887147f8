// libFuzzer harness: the addressable loader's content catalogue parser on arbitrary text.
// Any input must give either a catalogue whose names all stay below the data root, or an
// error message; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Addressables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto catalogue = engine::addressables::ParseCatalogue(text, error);
    if (!catalogue) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& [key, name] : *catalogue) {
        if (key.empty() || name.empty() || name.front() == '/') std::abort();
        for (const auto& part : std::filesystem::path(name))
            if (part == "..") std::abort();
    }
    return 0;
}
