#pragma once
// A camera-shake preset carried by the hub's local-player shake event; the shaker that
// hears it decides how to play it.
#include <string>

struct ShakerPresent {
    std::string Name;
    float Magnitude = 1.f;
    float Roughness = 1.f;
    float FadeInTime = 0.1f;
    float FadeOutTime = 0.5f;
};
