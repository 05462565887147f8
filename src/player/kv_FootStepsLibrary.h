#pragma once
// Designer asset of footstep sounds by ground kind; the animation driver picks from it.
#include <vector>

#include "engine/media/Audio.h"

struct kv_FootStepsLibrary {
    std::vector<engine::AudioClip> m_FootstepSounds;
    std::vector<engine::AudioClip> DirtStepSounds;
    std::vector<engine::AudioClip> WatertepSounds;
    std::vector<engine::AudioClip> MetalStepSounds;
};
