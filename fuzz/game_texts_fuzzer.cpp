// The game texts table file: loaded as the game loads it on first use, then read the way
// the game reads it (texts by field name, formatted; the bots' names; the page addresses).
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Resources.h"
#include "frontend/texts/kv_GameTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const auto dir = fuzz::FreshDir("texts");
    fuzz::WriteFile(dir / "GameTexts.json", data, size);
    engine::Resources::SetDataRoot(dir.string());
    kv_GameTexts::Unload();
    const kv_GameTexts& table = kv_GameTexts::Get();
    // What the table promises whatever the file says.
    if (table.RandomNames.size() != kv_GameTexts::RandomNamesCount || table.AntiStropicOptions.size() != 3) std::abort();
    for (const char* field : {"DisconnectCause", "GRPlayerWinning", "RespawnIn", "JoinIn", "NoSuchField"})
        kv_GameTexts::Format(kv_GameTexts::Text(field), {"a", "{0}", "{{"});
    for (const std::string& url : {table.ToS_URL, table.PrivacyPolicy_URL})
        if (!url.empty() && !url.starts_with("http")) std::abort();
    kv_GameTexts::Unload();
    return 0;
}
