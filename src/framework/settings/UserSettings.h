#pragma once
// The user settings that the menu's and the level's settings screens keep in the device
// preferences, read back with the settings asset's defaults. The stored values are outside
// input: each one absent, of another kind or out of range reads as its default.
#include "framework/settings/SettingsRecords.h"

struct UserSettings {
    static constexpr float DefaultBackgroundVolume = 0.5f;
    // Sensitivities are kept within [0, MaxSensitivity].
    static constexpr float MaxSensitivity = 100.f;

    int quality = 0;
    float volume = 1.f;           // master volume, 0..1
    float backgroundVolume = 0.5f; // music, 0..1
    float sensitivity = 0.f;
    float aimSensitivity = 0.f;

    // The settings asset's defaults; a new asset's without one.
    static const DefaultSettingsData& Defaults();
    // The five stored values.
    static UserSettings Load();
    // The stored quality level; the default outside the engine's quality levels.
    static int StoredQualityLevel();
    // The stored index into the frame-rate options; the default index when outside them,
    // and -1 when the options hold neither.
    static int StoredFrameRateOption();
};
