/*
 * Reads the player's stored preferences and swaps an unusable value for its default. Load gathers
 * five of them into a UserSettings; the frame-rate option is read separately. Both index readers
 * check against the size of a list, and every fallback but the music volume's comes from
 * Defaults().
 */
#include "framework/settings/UserSettings.h"

#include <cmath>

#include "engine/Application.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {
using platform::PlayerPrefs;
using K = PropertiesKeys;

bool InRange(int value, size_t count) { return value >= 0 && static_cast<size_t>(value) < count; }

// The finite test turns away NaN and infinity, and both bounds are accepted: a stored volume of 1
// stays, 1.2 gives the fallback. The fallback itself is not range-checked.
float StoredFloat(const char* key, float fallback, float low, float high) {
    const float value = PlayerPrefs::GetFloat(key, fallback);
    return std::isfinite(value) && value >= low && value <= high ? value : fallback;
}
} // namespace

const DefaultSettingsData& UserSettings::Defaults() {
    static const DefaultSettingsData fallback;
    const kv_GameData* data = kv_GameData::Instance();
    // Asking Instance() may load the asset here; the static record stands in when none is held.
    return data ? data->DefaultSettings : fallback;
}

UserSettings UserSettings::Load() {
    const DefaultSettingsData& d = Defaults();
    UserSettings s;
    s.quality = StoredQualityLevel();
    s.volume = StoredFloat(K::Volume, d.DefaultVolume, 0.f, 1.f);
    s.backgroundVolume = StoredFloat(K::BackgroundVolume, DefaultBackgroundVolume, 0.f, 1.f);
    s.sensitivity = StoredFloat(K::Sensitivity, d.DefaultSensitivity, 0.f, MaxSensitivity);
    s.aimSensitivity = StoredFloat(K::SensitivityAim, d.DefaultSensitivityAim, 0.f, MaxSensitivity);
    return s;
}

int UserSettings::StoredQualityLevel() {
    const int fallback = Defaults().DefaultQualityLevel;
    const int stored = PlayerPrefs::GetInt(K::Quality, fallback);
    return InRange(stored, engine::QualitySettings::names().size()) ? stored : fallback;
}

int UserSettings::StoredFrameRateOption() {
    const DefaultSettingsData& d = Defaults();
    const size_t count = d.frameRateOptions.size();
    const int stored = PlayerPrefs::GetInt(K::FrameRateOption, d.defaultFrameRate);
    if (InRange(stored, count)) return stored;
    // The default index is checked too, since the option list may be empty or shorter than it
    // expects.
    return InRange(d.defaultFrameRate, count) ? d.defaultFrameRate : -1;
}
