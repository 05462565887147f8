/*
 * Exercises how a hit passes through AttackableObject to the fighter behind it, and what that
 * object reports about its fighter. Each test spawns test fighters in a fresh scene, applies
 * damage directly and then reads what the controllers recorded. Players and enemies take different
 * paths: a player receives a damage record and pays stamina for blocking, while an enemy is struck
 * through its health call. God mode and the local view ID are shared state, so the fixture sets
 * them before each test.
 */
#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"
#include "combat/kv_BodyPartManager.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"

namespace {

using namespace combattest;

class AttackableObjectTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        // Fetched after the base SetUp, which unloads the settings; a pointer taken earlier would
        // not belong to the fresh instance.
        settings = kv_GameData::Instance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(settings, nullptr);
        settings->GodMode = false;
        settings->GodmodeDamage = 77;
        // An arbitrary non-zero ID that the enemy test expects back as the attacker's view ID.
        kv_GameManager::LocalPlayerViewID = 42;
    }
    void TearDown() override {
        // Static state outlives the scene, so it has to be put back by hand for later tests.
        kv_GameManager::LocalPlayerViewID = 0;
        CombatScene::TearDown();
    }
    kv_GameData* settings = nullptr;
};

// The block percentage is the share of damage that gets through, rounded to a whole number: 15 at
// 50 % is 7.5, taken as 8, and 0 % lets nothing through. Blocking costs a player 3 stamina more
// than that result, hence 8 + 3 = 11. God mode brings a player's damage to 0 but still charges the
// block, and makes an enemy take GodmodeDamage whether it blocks or not.
TEST_F(AttackableObjectTest, BlockAndGodModeArithmetic) {
    const struct {
        const char* name;
        bool playerVictim;
        int damage;
        int blockPercent;
        bool blocking;
        bool godMode;
        int taken;
        float staminaCharged; // < 0: none
    } rows[] = {
        {"player blocks 10", true, 10, 50, true, false, 5, 8.f},
        {"player blocks 15, rounded up", true, 15, 50, true, false, 8, 11.f},
        {"player blocks 1", true, 1, 50, true, false, 1, 4.f},
        {"player blocks with 0 %", true, 10, 0, true, false, 0, 3.f},
        {"player does not block", true, 10, 50, false, false, 10, -1.f},
        {"god mode, player blocks", true, 10, 50, true, true, 0, 8.f},
        {"god mode, player hit", true, 10, 50, false, true, 0, -1.f},
        {"enemy blocks", false, 10, 50, true, false, 5, -1.f},
        {"enemy hit", false, 10, 50, false, false, 10, -1.f},
        {"god mode, enemy hit", false, 10, 50, false, true, 77, -1.f},
        {"god mode, enemy blocks", false, 10, 50, true, true, 77, -1.f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Rebuilds the scene for each row, so health, recorded hits and stamina charges start
        // afresh. This unloads the settings too, which is why the pointer and both god mode fields
        // are set again below.
        CombatScene::SetUp();
        settings = kv_GameData::Instance();
        settings->GodMode = row.godMode;
        settings->GodmodeDamage = 77;
        Fighter& victim = row.playerVictim ? Spawn<TestPlayer>("Victim", MakeHolder({}))
                                           : Spawn<TestEnemy>("Victim", MakeHolder({}));
        victim.attackable->DamageReductionPercentageWhileBlock = row.blockPercent;
        int gotDamaged = 0;
        victim.attackable->GotDamaged.Add([&] { ++gotDamaged; });

        DamageData data;
        data.Damage = row.damage;
        victim.attackable->ApplyDamage(data, Team::Team1, AttackName::React3, row.blocking, nullptr);

        EXPECT_EQ(victim.controller->health, 100 - row.taken);
        // The event fires once even in rows where the damage taken is 0.
        EXPECT_EQ(gotDamaged, 1);
        // The cast gives null for an enemy victim, whose rows are judged by health and the event
        // alone.
        if (auto* player = victim.As<TestPlayer>()) {
            ASSERT_EQ(player->received.size(), 1u);
            EXPECT_EQ(player->received[0].Damage, row.taken);
            if (row.staminaCharged < 0) EXPECT_TRUE(player->blockCharges.empty());
            else EXPECT_EQ(player->blockCharges, std::vector<float>{row.staminaCharged}); // charged once
        }
    }
}

TEST_F(AttackableObjectTest, AnEnemyVictimGetsTheHitThroughItsHealth) {
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}));
    auto* struck = victim.root->GetComponent<engine::Collider>();
    DamageData data;
    data.Damage = 12;
    data.Direction = {1.f, 2.f, 3.f};
    victim.attackable->ApplyDamage(data, Team::Team2, AttackName::React4, false, struck);
    auto* enemy = victim.As<TestEnemy>();
    ASSERT_EQ(enemy->doDamage.size(), 1u);
    const auto& call = enemy->doDamage[0];
    EXPECT_EQ(call.damage, 12);
    EXPECT_EQ(call.weaponName, "Arms");
    EXPECT_EQ(call.direction, glm::vec3(1.f, 2.f, 3.f));
    // Comes from LocalPlayerViewID as set by the fixture, since no attacker is named in the damage
    // data.
    EXPECT_EQ(call.attackerViewId, 42);
    EXPECT_FALSE(call.fromBot);
    EXPECT_EQ(call.team, Team::Team2);
    EXPECT_EQ(call.reaction, AttackName::React4);
    EXPECT_EQ(enemy->hitReactingCollider.get(), struck);
    // The list is filled by the hub listener, not by DoDamage itself, so this also proves that the
    // damage event made the round trip.
    EXPECT_EQ(enemy->reactions, std::vector<AttackName>{AttackName::React4});
}

TEST_F(AttackableObjectTest, APlayerVictimHandsTheStruckColliderToItsBodyParts) {
    Fighter& victim = Spawn<TestPlayer>("Victim", MakeHolder({}));
    // The component sits on the child model while AttackableObject sits on the root, and it is
    // added after the fighter was built. The hit has to find it there.
    auto* bodyParts = victim.model->AddComponent<kv_BodyPartManager>();
    auto* struck = victim.root->GetComponent<engine::Collider>();
    DamageData data;
    victim.attackable->ApplyDamage(data, Team::Team1, AttackName::React1, false, struck);
    EXPECT_EQ(bodyParts->LastHitCollider(), struck);
}

TEST_F(AttackableObjectTest, ADeadPlayerOrAFighterWithoutHealthTakesNothing) {
    Fighter& dead = Spawn<TestPlayer>("Dead", MakeHolder({}));
    // Only the flag is set and health is left alone, so the refusal must come from the dead state
    // and not from low health.
    dead.controller->dead = true;
    // An object with no fighter controller at all, so there is nothing to pass the damage on to.
    auto* plain = engine::Engine::Get().CreateGameObject("Crate")->AddComponent<AttackableObject>();
    for (AttackableObject* victim : {dead.attackable, plain}) {
        int gotDamaged = 0;
        victim->GotDamaged.Add([&] { ++gotDamaged; });
        DamageData data;
        victim->ApplyDamage(data, Team::Team1, AttackName::React1, false, nullptr);
        EXPECT_EQ(gotDamaged, 0) << victim->gameObject()->name;
    }
    EXPECT_TRUE(dead.As<TestPlayer>()->received.empty());
}

TEST_F(AttackableObjectTest, HowItSeesAFighter) {
    Fighter& player = Spawn<TestPlayer>("Player", MakeHolder({MakeAttack(AttackName::Tap, {{AttackStep(MakeClip("C", 1.f))}})}));
    Fighter& enemy = Spawn<TestEnemy>("Enemy", MakeHolder({}), {0, 0, 2});
    Fighter& idle = Spawn<TestEnemy>("Idle", MakeHolder({}), {0, 0, 4});
    auto* crate = engine::Engine::Get().CreateGameObject("Crate")->AddComponent<AttackableObject>();
    player.controller->team = Team::Team1;
    enemy.controller->team = Team::AI;
    enemy.controller->blocking = true;
    Target(player, &enemy);
    Target(enemy, &player);
    // No engine step follows, so the fighter must count as playing as soon as Play returns.
    player.manager->Play(AttackName::Tap, false);

    // The idle enemy's team is never assigned here, so its Team1 is the controller's default. The
    // crate has no controller and must give neutral answers instead of failing: no bot, no team,
    // no target.
    const struct {
        const char* name;
        AttackableObject* fighter;
        bool bot;
        Team team;
        AttackableObject* current;
        bool blocking;
        bool playing;
    } rows[] = {
        {"player", player.attackable, false, Team::Team1, enemy.attackable, false, true},
        {"enemy with a target", enemy.attackable, true, Team::AI, player.attackable, true, false},
        {"enemy without a target", idle.attackable, true, Team::Team1, nullptr, false, false},
        {"neither", crate, false, Team::None, nullptr, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.fighter->IsBot(), row.bot);
        EXPECT_EQ(row.fighter->GetTeam(), row.team);
        EXPECT_EQ(row.fighter->GetCurrentAttackableObject(), row.current);
        EXPECT_EQ(row.fighter->IsBlockingEnabled(), row.blocking);
        EXPECT_EQ(row.fighter->IsPlayingCombatAction(), row.playing);
        EXPECT_FALSE(row.fighter->IsDead());
    }
    // The target is the root's transform, whereas the table above compares the AttackableObject
    // found on that same fighter.
    EXPECT_EQ(enemy.attackable->GetTarget(), player.root->transform());
    idle.controller->dead = true;
    EXPECT_TRUE(idle.attackable->IsDead());
}

} // namespace
