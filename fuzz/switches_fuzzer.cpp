// libFuzzer harness: any text as the value of a title-data switch. The bool reading and the
// text switch must never crash, and must agree with their rules: a text switch is on only
// for exactly "true"; a boolean word is "true"/"false" in any case with blanks around.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/ServiceSwitches.h"
#include "services/TitleDataService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velqo::Framework::PlatformServices;
    const std::string value(reinterpret_cast<const char*>(data), size);
    if (TextSwitchOn(value) != (value == "true")) std::abort();
    const auto word = ParseBoolWord(value);
    if (word) {
        std::string core;
        for (char c : value)
            if (!std::isspace(static_cast<unsigned char>(c))) core += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (core != (*word ? "true" : "false")) std::abort();
    }
    return 0;
}
