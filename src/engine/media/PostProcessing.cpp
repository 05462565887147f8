/*
 * Looks effects up by name and tells whether a volume applies one.
 */
#include "engine/media/PostProcessing.h"

namespace engine {

// The pointer leads into the map itself, so edits reach each holder of the profile.
PostProcessEffect* PostProcessProfile::TryGetSettings(const std::string& effect) {
    auto it = settings.find(effect);
    return it == settings.end() ? nullptr : &it->second;
}

bool PostProcessVolume::IsEffectOn(const std::string& effect) const {
    if (!isActiveAndEnabled() || weight <= 0.f || !profile) return false;
    const PostProcessEffect* e = profile->TryGetSettings(effect);
    return e && e->enabled;
}

} // namespace engine
