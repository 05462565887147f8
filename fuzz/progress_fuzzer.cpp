// The campaign progress record (a preference or the back end's copy): read, and a record
// that reads must write back to the same record.
#include <cstdlib>

#include "FuzzSupport.h"
#include "campaign/BrawlerGameProgressData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto record = BrawlerGameProgressData::FromJson(fuzz::Text(data, size), &error);
    if (!record) return 0;
    const auto again = BrawlerGameProgressData::FromJson(record->ToJson());
    if (!again || !(*again == *record)) std::abort();
    return 0;
}
