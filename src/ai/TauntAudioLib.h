#pragma once
// A designer library of the enemies' voice taunts: while circling in combat and over the
// player's body.
#include <vector>

#include "engine/Random.h"
#include "engine/media/Audio.h"

struct TauntAudioLib {
    std::vector<engine::AudioClip> CombatTaunts;
    std::vector<engine::AudioClip> PlayerDeathTaunts;

    // A uniformly random clip, or none when the list is empty.
    engine::AudioClip GetRandomCombatTaunts() const { return Pick(CombatTaunts); }
    engine::AudioClip GetRandomPlayerDeathTaunts() const { return Pick(PlayerDeathTaunts); }

private:
    static engine::AudioClip Pick(const std::vector<engine::AudioClip>& clips) {
        if (clips.empty()) return {};
        return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
    }
};
