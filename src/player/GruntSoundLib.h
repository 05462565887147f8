#pragma once
// A designer library of grunts: the damage grunts every fighter plays when hit and the
// grunts of the player's death. The player's health plays them here; the enemies' health
// uses the same asset, which is why it lives with the player.
#include <vector>

#include "engine/Random.h"
#include "engine/media/Audio.h"

struct GruntSoundLib {
    std::vector<engine::AudioClip> TakeDamageGrunts;
    std::vector<engine::AudioClip> PlayerDeathGrunts;

    // A uniformly random clip, or none when the list is empty.
    engine::AudioClip GetRandomDamageGrunts() const { return Pick(TakeDamageGrunts); }
    engine::AudioClip GetRandomPlayerDeathGrunts() const { return Pick(PlayerDeathGrunts); }

private:
    static engine::AudioClip Pick(const std::vector<engine::AudioClip>& clips) {
        if (clips.empty()) return {};
        return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    }
};
