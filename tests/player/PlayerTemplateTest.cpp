// The shipped player template on a level: it spawns whole and wired, and its animator and
// footstep hook answer the character's movement.
#include <gtest/gtest.h>

#include "PlayerLevel.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/RootMotionComponent.h"
#include "engine/animation/Animator.h"
#include "engine/input/KeyCode.h"
#include "player/PlayerComponentsInfo.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"
#include "player/kv_StaminaComponent.h"
#include "player/kv_StaminaManager.h"

namespace playertest {
namespace {

using PlayerTemplate = PlayerLevel;

// Checks the state right after Spawn, before any input. A single warning or error logged on the
// way fails the test too.
TEST_F(PlayerTemplate, SpawnsWithItsBodyWired) {
    Spawn();
    for (const std::string& problem : Problems()) ADD_FAILURE() << problem;
    EXPECT_TRUE(controller->isGrounded());
    // The root rests slightly above the floor, so the height is compared with 2 cm of slack.
    EXPECT_NEAR(FeetHeight(), 0.f, 0.02f);
    EXPECT_TRUE(controller->isControllable);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    EXPECT_FLOAT_EQ(hud->healthValue, 100.f);
    EXPECT_NEAR(staminaValue->Stamina, 100.f, 1e-3f);
    EXPECT_EQ(stamina->staminaComponent.get(), staminaValue);
    EXPECT_TRUE(stamina->stanceHolder);
    // Compares the whole list, so an additional slot, even an empty one reported as -1, would
    // fail.
    EXPECT_EQ(SlotIds(), std::vector<int>({Hands}));
    // Exactly the Hands weapon may be active; the id is printed to tell which one broke the rule.
    for (const auto& gun : guns->AllGuns) EXPECT_EQ(gun->gameObject()->activeSelf(), gun->GunID == Hands) << gun->GunID;
    EXPECT_EQ(player->GetComponent<kv_PlayerNetwork>()->PlayerTeam(), Team::Team1);
    EXPECT_FALSE(player->GetComponent<kv_PlayerNetwork>()->PlayerIsDead());
}

// Each cached part is compared by pointer with a direct lookup on the player, so a cache holding
// another object's component fails. The root motion component is checked only for being present.
TEST_F(PlayerTemplate, TheComponentsCacheHoldsTheMainParts) {
    Spawn();
    auto* cache = player->GetComponent<PlayerComponentsInfo>();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->PlayerController(), controller);
    EXPECT_EQ(cache->HealthManager(), health);
    EXPECT_EQ(cache->NetworkedPlayer(), player->GetComponent<kv_PlayerNetwork>());
    EXPECT_EQ(cache->ao(), player->GetComponent<Velqo::Framework::Combat::AttackableObject>());
    EXPECT_EQ(cache->CombatEventSystem(),
              player->GetComponentInChildren<Velqo::Framework::Combat::CombatAnimEventSystem>(true));
    EXPECT_NE(cache->rootMotionComponent(), nullptr);
}

// The director must be requested before Spawn, or the pointer stays null. It counts only sprinting
// footsteps, so other kinds of shake cannot satisfy the test.
TEST_F(PlayerTemplate, SprintingPlaysTheSprintStateWhoseStepsShakeTheCamera) {
    withDirector = true;
    Spawn();
    auto* animator = player->GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(animator, nullptr);
    input->At(0).SetAxis("Vertical", 1.f);
    RunSeconds(1.f);
    EXPECT_EQ(director->shakes, 0) << "walking steps do not shake";
    EXPECT_EQ(animator->GetInteger("BodyState"), static_cast<int>(PlayerState::Walking));
    // The forward axis is still held at 1, so Shift turns the walk into a sprint. The shake count
    // was 0 until here, so the three or more expected below all come from these 1.4 seconds.
    input->At(0).Press(engine::KeyCode::LeftShift);
    RunSeconds(1.4f);
    EXPECT_EQ(animator->GetInteger("BodyState"), static_cast<int>(PlayerState::Running));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Sprint"));
    EXPECT_GE(director->shakes, 3);
}

} // namespace
} // namespace playertest
