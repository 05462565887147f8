// libFuzzer harness: any bytes as the analytics journal file read after a run. Reading must
// never crash: a file that is not a journal is reported, one that is yields its events.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/clients/AnalyticsClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz-journal-" + std::to_string(getpid()) + ".sqlite");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    auto events = platform::analytics::ReadJournal(file, &error);
    if (!events && error.empty()) __builtin_trap(); // a failure always says why
    std::filesystem::remove(file);
    return 0;
}
