// The user settings in the device preferences: each of the six keys stored as a whole
// number, a number, a text or not at all, with values taken from the input, then read
// as the settings screens and the frame-rate chooser read them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "engine/Application.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/UserSettings.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {

using platform::PlayerPrefs;

// Reads the next `n` bytes of the input (zeros past its end).
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    void Take(void* out, size_t n) {
        std::memset(out, 0, n);
        const size_t have = at < size ? std::min(n, size - at) : 0;
        if (have) std::memcpy(out, data + at, have);
        at += n;
    }
    template <class T>
    T Next() {
        T value;
        Take(&value, sizeof value);
        return value;
    }
};

bool InUnit(float v) { return std::isfinite(v) && v >= 0.f && v <= 1.f; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    Input in{data, size};
    using K = PropertiesKeys;
    PlayerPrefs::DeleteAll();
    for (const char* key : {K::Quality, K::Volume, K::BackgroundVolume, K::Sensitivity, K::SensitivityAim, K::FrameRateOption}) {
        switch (in.Next<uint8_t>() % 4) {
        case 0: PlayerPrefs::SetInt(key, in.Next<int>()); break;
        case 1: PlayerPrefs::SetFloat(key, in.Next<float>()); break;
        case 2: PlayerPrefs::SetString(key, std::string(1, static_cast<char>(in.Next<uint8_t>()))); break;
        default: break;
        }
    }
    const UserSettings s = UserSettings::Load();
    const int levels = static_cast<int>(engine::QualitySettings::names().size());
    const DefaultSettingsData& d = UserSettings::Defaults();
    if (s.quality != d.DefaultQualityLevel && (s.quality < 0 || s.quality >= levels)) std::abort();
    if (!InUnit(s.volume) && s.volume != d.DefaultVolume) std::abort();
    if (!InUnit(s.backgroundVolume)) std::abort();
    for (float v : {s.sensitivity, s.aimSensitivity})
        if (!std::isfinite(v) || v < 0.f || v > UserSettings::MaxSensitivity) std::abort();
    const int option = UserSettings::StoredFrameRateOption();
    if (option < -1 || option >= static_cast<int>(d.frameRateOptions.size())) std::abort();
    PlayerPrefs::DeleteAll();
    return 0;
}
