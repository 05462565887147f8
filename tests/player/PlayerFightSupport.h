#pragma once
// The player level with the shipped character as it fights on a phone: a touch HUD (hub,
// floating stick, attack button bound to the hub), a camera director, auto-targeting and
// the melee controller on the character, hit windows on its model, and a target fighter.
// After set-up a test only touches the screen and steps real frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "MeleeTestSupport.h"
#include "PlayerLevel.h"

class CineCameraController;

namespace playertest {

class FightLevel : public PlayerLevel {
public:
    static constexpr float kRealFrame = 0.02f;
    // Screen points of the HUD (1000 x 500): the stick's area is the lower-left 400 x 400.
    static constexpr glm::vec2 kStickAt{200.f, 150.f};
    static constexpr glm::vec2 kAttackAt{850.f, 100.f};
    static constexpr int kStickFinger = 1, kAttackFinger = 2;

    void SetUp() override;
    void TearDown() override;

    // Spawns the level and the player and arms it; the target fighter stands `targetAhead`
    // metres in front of the player's feet.
    void Build(float targetAhead);
    // One engine frame of real time (game time follows the time scale).
    void RealFrame();
    void RealFrames(int count);
    float FlatDistanceToTarget() const;
    // The most steps one stance of `name` began before it finished.
    int LongestChain(AttackName name) const;

    CineCameraController* rig = nullptr;
    AutoTargetingCS* autoTarget = nullptr;
    PlayerMeleeComboAnimation* melee = nullptr;
    meleetest::TestEnemy* target = nullptr;
    meleetest::TestLevel* level = nullptr;
    testsupport::MusicRig music;
    std::vector<std::string> events; // "step X", "started X", "finished X" of the player's hub
};

} // namespace playertest
