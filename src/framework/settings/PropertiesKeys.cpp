/*
 * Builds preference key strings and stores booleans in the preferences as the integers 1 and 0.
 */
#include "framework/settings/PropertiesKeys.h"

#include "engine/Application.h"
#include "platform/prefs/PlayerPrefs.h"

using platform::PlayerPrefs;

std::string PropertiesKeys::UserCoins() {
    if (!PlayerPrefs::HasKey(PlayerName)) return "";
    return PlayerPrefs::GetString(PlayerName) + ".orvo.coins";
}

std::string PropertiesKeys::GetUniqueKey(const std::string& key) {
    return engine::Application::companyName() + "." + engine::Application::productName() + "." + key;
}

// Only a stored 1 reads as true; another integer, such as 2, is false even when defaultValue is
// true.
bool PropertiesKeys::GetBoolPrefs(const std::string& key, bool defaultValue) {
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PropertiesKeys::SetBoolPrefs(const std::string& key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
