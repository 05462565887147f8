#pragma once
// The title data's on/off switches of the game services, asked anew at every read from the
// facade's title-data service; the default stands while there is none or the key is absent.
#include <string>

namespace Velqo::Framework::PlatformServices {

// A text switch is on only when its value is exactly "true" (default "true").
bool TextSwitchOn(const std::string& value);
bool TitleTextSwitch(const char* key);
// A bool switch reads its value as a boolean word; an unreadable value gives the default.
bool TitleBoolSwitch(const char* key, bool defaultValue = true);

} // namespace Velqo::Framework::PlatformServices
