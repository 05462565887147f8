// The player fights on a phone: the stick walks the shipped character towards a target
// fighter, taps on the attack button make auto-targeting walk it into range and chain a
// club combo, each landed hit wears the club until it breaks, bare fists finish the target
// and the final blow slows the game down and brings it back to full speed.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerFightSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "player/PlayerCombatTypes.h"
#include "player/PlayerMeleeComboAnimation.h"
#include "player/PlayerTypes.h"
#include "framework/settings/kv_GameData.h"
#include "player/CineCameraController.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "support/SceneBuild.h"

namespace playertest {
namespace {

using FightScene = FightLevel;

TEST_F(FightScene, TouchesWalkIntoRangeChainAComboWearTheClubAndKillWithTheFinalBlow) {
    Build(9.f);
    ASSERT_FALSE(HasFatalFailure());
    constexpr int kClubHitsLeft = 3;
    Take(Club, kClubHitsLeft);
    ASSERT_EQ(guns->GetCurrentGunID(), Club);
    ASSERT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), kClubHitsLeft);
    target->health = 50; // more than three club hits can take (each at most 16)
    const float startDistance = FlatDistanceToTarget();
    ASSERT_GT(startDistance, autoTarget->acquisitionRange + 1.f);

    // Push the stick forward until the target is within reach, let go, and wait for the
    // next scan of auto-targeting to pick it up.
    input->At(0).TouchDown(kStickFinger, kStickAt);
    input->At(1).TouchMove(kStickFinger, kStickAt + glm::vec2(0.f, 150.f));
    for (int i = 0; i < 400 && FlatDistanceToTarget() > autoTarget->acquisitionRange - 0.5f; ++i) RealFrame();
    input->At(0).TouchUp(kStickFinger);
    bool acquired = false;
    for (int i = 0; i < 100 && !acquired; ++i) {
        RealFrame();
        acquired = autoTarget->IsEnemyTargetAvailable();
    }
    ASSERT_TRUE(acquired) << "no target; distance " << FlatDistanceToTarget();
    const float walkedTo = FlatDistanceToTarget();
    EXPECT_LT(walkedTo, startDistance - 2.f) << "the stick walked the player";
    EXPECT_GT(walkedTo, autoTarget->attackRange) << "picked up before attack range";
    EXPECT_TRUE(target->damages.empty());

    // Tap the attack button every 0.12 s until the target dies.
    float firstHitDistance = -1.f;
    int clubHits = 0, fistHits = 0;
    for (int frame = 0; frame < 1000 && !target->dead; ++frame) {
        if (frame % 6 == 0) {
            input->At(0).TouchDown(kAttackFinger, kAttackAt);
            input->At(1).TouchUp(kAttackFinger);
        }
        const bool club = guns->GetCurrentGunID() == Club;
        const int durability = club ? guns->GetCurrentWeapon()->GetCurrentDurability() : 0;
        const size_t hits = target->damages.size();
        const float distance = FlatDistanceToTarget();
        RealFrame();
        const int landed = static_cast<int>(target->damages.size() - hits);
        if (landed == 0) continue;
        if (firstHitDistance < 0.f) firstHitDistance = distance;
        if (club) {
            clubHits += landed;
            ASSERT_EQ(guns->GetCurrentGunID(), Club) << "a worn-out club is dropped only when its stance ends";
            EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), durability - landed) << "club hit " << clubHits;
        } else {
            fistHits += landed;
        }
    }
    ASSERT_TRUE(target->dead) << "hits " << target->damages.size() << ", health " << target->health;
    EXPECT_GE(firstHitDistance, 0.f);
    EXPECT_LE(firstHitDistance, autoTarget->attackRange) << "the first hit came once walked into range";
    EXPECT_LT(FlatDistanceToTarget(), 1.5f) << "the lunge closed the gap";

    EXPECT_EQ(clubHits, kClubHitsLeft) << "the club takes as many hits as it had left";
    EXPECT_GE(fistHits, 1);
    EXPECT_GE(LongestChain(AttackName::Tap_Weapon_Club), 2) << "the second tap chained the club's second swing";
    EXPECT_TRUE(std::find(events.begin(), events.end(), "finished Tap_Weapon_Club") != events.end());
    EXPECT_TRUE(guns->CustomLoadoutWeapons.empty()) << "the worn-out club broke";
    EXPECT_TRUE(guns->IsHandCombat());
    EXPECT_NE(std::find(events.begin(), events.end(), "started Tap"), events.end()) << "bare fists went on";
    EXPECT_NE(target->gameObject()->name.find("(die)"), std::string::npos);

    // The final blow: the time scale falls to a fifth and comes back on real time.
    float slowest = engine::Time::timeScale();
    int frames = 0;
    for (; frames < 300; ++frames) {
        RealFrame();
        slowest = std::min(slowest, engine::Time::timeScale());
        if (slowest < 1.f && engine::Time::timeScale() == 1.f) break;
    }
    EXPECT_NEAR(slowest, CineCameraController::SlowDownFactor, 1e-4f);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f);
    EXPECT_GT(frames * kRealFrame, 1.5f) << "slowing, holding and regaining take their real-time seconds";
    EXPECT_GE(music.manager->CombatEndedTime, 0.f) << "the camp's last enemy stops the music";
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

// The designer fields of auto-targeting, the melee controller and the combat icon, as a
// scene file sets them.
TEST(FightTypes, AutoTargetingAndTheMeleeControllerLoadFromASceneFile) {
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    RegisterPlayerTypes();
    RegisterPlayerCombatTypes();
    engine::Engine::Get().CreateScene("Level", 0);
    const auto scene = engine::Json::parse(R"({"objects": [{"name": "Fighter",
      "components": [{"type": "AutoTargetingCS", "acquisitionRange": 7, "attackRange": 2.5, "dragToCloseRange": 2,
                      "scanTheRangeEverySecond": 0.5, "lookAtSpeed": 3, "movementsEnabled": true,
                      "dragToCloseInGap": true, "changeTargetPriorityWise": true,
                      "targetPriorities": ["EnemyAttack", "NearestEnemy"]},
                     {"type": "PlayerMeleeComboAnimation", "animator": {"ref": "Fighter/Model"}},
                     {"type": "UpdateCombatIcon", "combatButton": "Attack"}],
      "children": [{"name": "Model", "components": [{"type": "Animator"}]}]}]})");
    const auto errors = testsupport::BuildInActiveScene(scene, "Fighter.json");
    for (const auto& e : errors) ADD_FAILURE() << e;
    engine::GameObject* fighter = engine::GameObject::Find("Fighter");
    ASSERT_NE(fighter, nullptr);
    auto* at = fighter->GetComponent<AutoTargetingCS>();
    ASSERT_NE(at, nullptr);
    EXPECT_FLOAT_EQ(at->acquisitionRange, 7.f);
    EXPECT_FLOAT_EQ(at->attackRange, 2.5f);
    EXPECT_FLOAT_EQ(at->dragToCloseRange, 2.f);
    EXPECT_FLOAT_EQ(at->scanTheRangeEverySecond, 0.5f);
    EXPECT_FLOAT_EQ(at->lookAtSpeed, 3.f);
    EXPECT_TRUE(at->movementsEnabled);
    EXPECT_TRUE(at->dragToCloseInGap);
    EXPECT_TRUE(at->changeTargetPriorityWise);
    EXPECT_EQ(at->targetPriorities, (std::vector<AutoTargetingCS::TargetPriority>{AutoTargetingCS::TargetPriority::EnemyAttack,
                                                                                 AutoTargetingCS::TargetPriority::NearestEnemy}));
    auto* melee = fighter->GetComponent<PlayerMeleeComboAnimation>();
    ASSERT_NE(melee, nullptr);
    ASSERT_TRUE(melee->animatorRef);
    EXPECT_EQ(melee->animatorRef->gameObject()->name, "Model");
    ASSERT_NE(fighter->GetComponent<UpdateCombatIcon>(), nullptr);
    engine::Engine::Reset();
}

} // namespace
} // namespace playertest
