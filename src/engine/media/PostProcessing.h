#pragma once
// Post-processing stand-in: a profile is a set of effects by name ("Bloom", "MotionBlur",
// "Vignette", "ChromaticAberration", "AmbientOcclusion", ...), each with an enabled
// switch, an intensity and any further named parameters. Profiles are designer assets
// shared by reference: a volume and the settings switches that turn its effects on and
// off hold the same profile.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {

struct PostProcessEffect {
    bool enabled = true;
    float intensity = 0.f;
    std::map<std::string, float> parameters;
};

struct PostProcessProfile {
    std::map<std::string, PostProcessEffect> settings;

    bool HasSettings(const std::string& effect) const { return settings.count(effect) > 0; }
    // Null when the profile has no such effect.
    PostProcessEffect* TryGetSettings(const std::string& effect);
    PostProcessEffect& AddSettings(const std::string& effect) { return settings[effect]; }
    void RemoveSettings(const std::string& effect) { settings.erase(effect); }
};

class PostProcessVolume : public Component {
public:
    std::shared_ptr<PostProcessProfile> profile;
    bool isGlobal = true;
    float weight = 1.f;
    float priority = 0.f;

    // Whether the volume applies the effect now: enabled volume, weight above 0, and the
    // profile has the effect switched on.
    bool IsEffectOn(const std::string& effect) const;
};

} // namespace engine
