// App versions (the running one and the title data's minimum): parsed, ordered against
// another, and a parsed version written back reads as itself.
#include <cstdlib>

#include "FuzzSupport.h"
#include "services/Version.h"

using Velqo::Framework::PlatformServices::Version;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto version = Version::Parse(fuzz::Text(data, size));
    if (!version) return 0;
    const auto again = Version::Parse(version->ToString());
    if (!again || *again != *version || (*version <=> *again) != 0) std::abort();
    (void)(*version < *Version::Parse("1.2.0"));
    return 0;
}
