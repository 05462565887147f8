#pragma once
// The kit's designer list of named clips (a data asset).
#include <string>
#include <vector>

#include "engine/media/Audio.h"

struct AudioInfo {
    std::string Name;
    engine::AudioClip Clip;
    float Volume = 0.9f;
    bool SpacialAudio = false;
    bool Loop = false;
};

struct kv_AudioBank {
    std::vector<AudioInfo> AudioBank;
};
