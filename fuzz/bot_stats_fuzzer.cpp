// The bot statistics a room master sends ("SyncAllBotsStats"), parsed as a receiver parses
// them: what it keeps writes back to text that parses to the same records. Input starting
// with '{' is also read as a bot-names list ({"RandomNames": [...]}).
#include <cstdlib>

#include "FuzzSupport.h"
#include "ai/BotNames.h"
#include "ai/BotStatsWire.h"
#include "engine/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    int skipped = 0;
    const auto stats = BotStatsWire::Parse(text, &skipped);
    if (skipped < 0) std::abort();
    for (const auto& s : stats)
        if (static_cast<int>(s.Team) < 0 || static_cast<int>(s.Team) > 4) std::abort();
    int again = 0;
    if (BotStatsWire::Parse(BotStatsWire::Compile(stats), &again) != stats || again != 0) std::abort();
    if (!text.empty() && text.front() == '{') {
        fuzz::SetUpGame();
        if (const auto json = engine::Resources::ParseJson(text, "fuzz")) {
            for (const std::string& name : BotNames::FromJson(*json))
                if (name.empty() || name.size() > BotNames::MaxNameLength || name.find_first_of(",|") != std::string::npos)
                    std::abort();
        }
    }
    return 0;
}
