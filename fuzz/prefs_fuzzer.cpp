// The preferences file: opened (a damaged one is moved aside and replaced), read, written
// and saved, as the game does at start and at a save.
#include "FuzzSupport.h"
#include "platform/prefs/PlayerPrefs.h"

using platform::PlayerPrefs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const auto dir = fuzz::FreshDir("prefs");
    fuzz::WriteFile(dir / PlayerPrefs::kFileName, data, size);
    PlayerPrefs::Open(dir);
    for (const char* key : {"a", "b", "playerName", "Level_08"}) {
        PlayerPrefs::HasKey(key);
        PlayerPrefs::GetInt(key);
        PlayerPrefs::GetFloat(key);
        PlayerPrefs::GetString(key);
    }
    PlayerPrefs::SetString("Level_08", "{}");
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::DeleteKey("b");
    PlayerPrefs::Save();
    PlayerPrefs::Close();
    return 0;
}
