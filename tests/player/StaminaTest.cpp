// Stamina: what attacks and blocks cost, regeneration by the controller's state on the match
// clock, the bounds and the HUD, and the start values.
#include <gtest/gtest.h>

#include <functional>

#include "PlayerLevel.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"
#include "player/kv_StaminaComponent.h"
#include "player/kv_StaminaManager.h"

namespace playertest {
namespace {

using namespace Velqo::Framework::Combat;

class Stamina : public PlayerLevel {
protected:
    float Value() const { return staminaValue->Stamina; }
    // Writes the value directly, past any clamping, so a test can start from -2 or 120 and see
    // which calls correct it.
    void Set(float value) { staminaValue->Stamina = value; }
    // Plays the step change of one of the player's stances on the combat hub.
    void StepBegins(AttackName stance) {
        // The argument includes inactive children, so the hub is found even while its object is
        // switched off.
        auto* cae = player->GetComponentInChildren<CombatAnimEventSystem>(true);
        cae->OnCombatStanceAnimationChange.Invoke(stamina->stanceHolder->GetCombatStance(stance).get());
    }
    // Holds the controller in `state` (its own updates would choose the state from the input).
    void Hold(PlayerState state) {
        // Disabling comes first: an enabled controller would replace the forced state on its next
        // update. This does not touch the upper body's state, which is held by kv_PlayerNetwork.
        controller->SetEnabled(false);
        controller->SetState(state);
    }
};

struct Switches {
    bool completely = false;
    bool attackOnly = false;
};

TEST_F(Stamina, AnAttackNeedsItsCostUnlessStaminaIsSwitchedOff) {
    Spawn();
    Set(20.f);
    struct Case {
        float cost;
        Switches off;
        // The limit is inclusive: with 20 in hand a cost of 20 passes and 25 does not. Either
        // switch alone lifts the check.
        bool allowed;
    } cases[] = {{25.f, {}, false}, {20.f, {}, true}, {25.f, {false, true}, true}, {25.f, {true, false}, true}};
    for (const Case& c : cases) {
        stamina->DisableStaminaCompletely = c.off.completely;
        stamina->DisableStaminaForAttackOnly = c.off.attackOnly;
        EXPECT_EQ(stamina->HasEnoughStaminaToPlay(c.cost), c.allowed) << c.cost;
    }
}

TEST_F(Stamina, EachAttackStepCostsTheStancesStaminaWithoutClamping) {
    Spawn();
    ASSERT_TRUE(stamina->stanceHolder);
    struct Case {
        AttackName stance;
        Switches off;
        // The cost belongs to the stance: Tap takes 5 and the club's tap takes 7. Skill_2 takes
        // 20, so 12 becomes -8, which shows that this path leaves the lower bound to a later step.
        float from, to;
    } cases[] = {
        {AttackName::Tap, {}, 50.f, 45.f},
        {AttackName::Skill_2, {}, 12.f, -8.f},
        {AttackName::Tap_Weapon_Club, {}, 50.f, 43.f},
        {AttackName::React1, {}, 50.f, 50.f}, // reactions cost nothing
        {AttackName::Tap, {false, true}, 50.f, 50.f},
        {AttackName::Tap, {true, false}, 50.f, 50.f},
    };
    for (const Case& c : cases) {
        stamina->DisableStaminaCompletely = c.off.completely;
        stamina->DisableStaminaForAttackOnly = c.off.attackOnly;
        Set(c.from);
        // The charge comes through the event and not through a direct call, so this also proves
        // that the manager is listening to the hub.
        StepBegins(c.stance);
        EXPECT_FLOAT_EQ(Value(), c.to) << AttackNameToString(c.stance);
    }
}

TEST_F(Stamina, ABlockThroughTheDamageFacadeCostsTheReducedDamagePlusThree) {
    Spawn();
    WaitOutProtection();
    struct Case {
        float from;
        int damage;
        bool completely;
        // What counts is whether anything is left at the start, not whether it covers the cost.
        // From 4, a charge of 5 + 3 = 8 gives -4, while 0 and -2 are left as they are.
        float to;
    } cases[] = {
        {50.f, 10, false, 42.f}, // 50% of 10 is 5, plus 3
        {50.f, 9, false, 42.f},  // 4.5 rounds up to 5
        {4.f, 10, false, -4.f},  // may go below 0 until the next regeneration step
        {0.f, 10, false, 0.f},   // nothing left, nothing charged
        {-2.f, 10, false, -2.f},
        {50.f, 10, true, 50.f},
    };
    auto* facade = player->GetComponent<AttackableObject>();
    ASSERT_NE(facade, nullptr);
    for (const Case& c : cases) {
        stamina->DisableStaminaCompletely = c.completely;
        Set(c.from);
        DamageData hit;
        hit.Damage = c.damage;
        hit.Cause = DamageCause::Bot;
        facade->ApplyDamage(hit, Team::Team1, AttackName::React1, true, nullptr);
        EXPECT_FLOAT_EQ(Value(), c.to) << c.from << " blocking " << c.damage;
    }
    // The last row left stamina switched off, and the direct call below would then charge nothing.
    stamina->DisableStaminaCompletely = false;
    Set(30.f);
    // This entry takes damage that is already reduced, so nothing is halved here: 5 + 3 = 8, and
    // 30 becomes 22. Passing it the raw damage would charge a block too much.
    stamina->UpdateStaminaOnBlock(5.f); // the manager's own entry adds its adjuster
    EXPECT_FLOAT_EQ(Value(), 22.f);
}

TEST_F(Stamina, TheActionTableChargesByNameAndClamps) {
    Spawn();
    struct Case {
        AttackName name;
        // These costs are separate from those the stances carry: Skill_2 takes 50 here but 20
        // through its stance. Changing one set does not change the other.
        float cost;
    } cases[] = {{AttackName::Tap, 5.f},          {AttackName::TapHold, 15.f},       {AttackName::Skill_1, 30.f},
                 {AttackName::Skill_2, 50.f},     {AttackName::Evade, 0.f},          {AttackName::Tap_Weapon, 10.f},
                 {AttackName::TapHold_Weapon, 25.f}, {AttackName::Skill_1_Weapon, 45.f}, {AttackName::Skill_2_Weapon, 70.f},
                 {AttackName::React3, 0.f}};
    for (const Case& c : cases) {
        // 80 lies above the dearest cost of 70, so clamping cannot hide a wrong number in the
        // table. The case after the loop tests the clamp itself: 20 - 70 ends at 0.
        Set(80.f);
        stamina->OnAttackStart(c.name);
        EXPECT_FLOAT_EQ(Value(), 80.f - c.cost) << AttackNameToString(c.name);
    }
    Set(20.f);
    stamina->OnAttackStart(AttackName::Skill_2_Weapon);
    EXPECT_FLOAT_EQ(Value(), 0.f);
}

// Regeneration per second of match clock, by the controller's state.
struct RegenCase {
    const char* name;
    bool campfire;
    PlayerState state;
    PlayerFPState upperBody;
    // The running drain is a setting of the manager, not of the controller. In the rows below, 0
    // leaves running with the campfire at no change, while 3 makes it lose 3 a second.
    float runningDrain;
    // The net change expected, negative for a loss. Over the two seconds of the test, resting at a
    // campfire gives 50 + 2 * 2 = 54 and running with a drain of 3 gives 50 - 6 = 44.
    float perSecond;
};

class Regeneration : public Stamina, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(Regeneration, FollowsTheControllersState) {
    const RegenCase& c = GetParam();
    // Set before the player spawns, so that components reading the mechanic while starting up see
    // the value of this row.
    kv_GameData::Instance()->CampfireRestingMechanic = c.campfire;
    Spawn();
    Hold(c.state);
    player->GetComponent<kv_PlayerNetwork>()->FPState = c.upperBody;
    stamina->staminaDecreaseRateWhenPlayerIsRunningPerSecond = c.runningDrain;
    // Set last, after the state and the rates are in place, so nothing gained or lost during
    // spawning gets into the result.
    Set(50.f);
    RunSeconds(2.f);
    EXPECT_NEAR(Value(), 50.f + 2.f * c.perSecond, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    ByState, Regeneration,
    ::testing::Values(RegenCase{"CampfireIdle", true, PlayerState::Idle, PlayerFPState::Idle, 0.f, 0.5f},
                      RegenCase{"CampfireIdleWhileFiring", true, PlayerState::Idle, PlayerFPState::Firing, 0.f, 0.f},
                      RegenCase{"CampfireWalking", true, PlayerState::Walking, PlayerFPState::Idle, 0.f, 0.5f},
                      RegenCase{"CampfireRunning", true, PlayerState::Running, PlayerFPState::Idle, 0.f, 0.f},
                      RegenCase{"CampfireRunningWithADrain", true, PlayerState::Running, PlayerFPState::Idle, 3.f, -3.f},
                      RegenCase{"CampfireResting", true, PlayerState::Resting, PlayerFPState::Idle, 0.f, 2.f},
                      RegenCase{"CampfireCrouching", true, PlayerState::Crouching, PlayerFPState::Idle, 0.f, 0.f},
                      RegenCase{"NoCampfireIdle", false, PlayerState::Idle, PlayerFPState::Idle, 0.f, 4.f},
                      RegenCase{"NoCampfireWalking", false, PlayerState::Walking, PlayerFPState::Idle, 0.f, 2.f},
                      RegenCase{"NoCampfireRunning", false, PlayerState::Running, PlayerFPState::Idle, 0.f, 2.f},
                      RegenCase{"NoCampfireResting", false, PlayerState::Resting, PlayerFPState::Idle, 0.f, 0.f},
                      RegenCase{"NoCampfireJumping", false, PlayerState::Jumping, PlayerFPState::Idle, 0.f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stamina, RestingRunsTheMatchClockAndSoTheRegenerationFaster) {
    Spawn();
    Hold(PlayerState::Resting);
    // It is this event that speeds up the match clock. The controller's state by itself selects
    // the rate per second, as in the resting rows above, where the clock keeps its normal pace.
    RestingEvents::OnRestingStarted.Invoke();
    // The state is set once more after the event, so that the resting rate applies whatever the
    // listeners did to the controller.
    controller->SetState(PlayerState::Resting);
    Set(50.f);
    RunSeconds(1.f);
    // The clock runs three times as fast while resting: 3 match seconds at 2 per second.
    EXPECT_NEAR(Value(), 56.f, 0.1f);
}

TEST_F(Stamina, NothingChangesBeforeTheMatchPlaysOrWithoutElapsedTime) {
    Spawn();
    Hold(PlayerState::Idle);
    kv_GameManager* gm = kv_GameManager::Instance();
    gm->GameMatchState = MatchState::Waiting;
    // Clearing the flag puts the manager back to before its first reading of the clock. While the
    // match waits, a full second in the idle state must then add nothing.
    stamina->isInitialized = false;
    Set(50.f);
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(Value(), 50.f);

    gm->GameMatchState = MatchState::Playing;
    // A reading taken before the clock ran would make the whole round look elapsed backwards.
    stamina->lastRecordedTime = 0.f;
    // The first playing frame just takes a fresh clock reading, so the stale 0 set above never
    // counts as elapsed time.
    Frames(1);
    EXPECT_FLOAT_EQ(Value(), 50.f);
    RunSeconds(2.f);
    // Two seconds at the idle rate of 0.5 give 51, so counting began at the fresh reading and not
    // at the start of the round.
    EXPECT_NEAR(Value(), 51.f, 0.05f);
    EXPECT_TRUE(stamina->isInitialized);
}

TEST_F(Stamina, SwitchedOffCompletelyNothingRegeneratesOrDrains) {
    Spawn();
    stamina->DisableStaminaCompletely = true;
    stamina->staminaDecreaseRateWhenPlayerIsRunningPerSecond = 3.f;
    Set(50.f);
    // One state would add stamina and the other would take it away at 3 a second, so the switch is
    // tested in both directions.
    for (PlayerState state : {PlayerState::Idle, PlayerState::Running}) {
        Hold(state);
        RunSeconds(1.f);
        EXPECT_FLOAT_EQ(Value(), 50.f) << PlayerStateName(state);
    }
    // The direct charges must respect the switch too, since they do not go through the
    // regeneration step.
    stamina->UpdateStaminaCost(10.f);
    stamina->UpdateStaminaOnBlock(10.f);
    EXPECT_FLOAT_EQ(Value(), 50.f);
}

TEST_F(Stamina, BoundsClampAndTheDebugRefill) {
    Spawn();
    struct Case {
        float value;
        bool debug;
        // The debug refill sets a low value to full: 14 becomes 100, while 16 is above its
        // threshold and stays. Without debug, values are just held between 0 and 100.
        float bounded;
    } cases[] = {{120.f, false, 100.f}, {-8.f, false, 0.f}, {14.f, true, 100.f}, {16.f, true, 16.f}, {40.f, false, 40.f}};
    for (const Case& c : cases) {
        stamina->debugStamina = c.debug;
        Set(c.value);
        stamina->SetStaminaToBounds();
        EXPECT_FLOAT_EQ(Value(), c.bounded) << c.value;
    }
}

TEST_F(Stamina, TheHudShowsTheValueAndTurnsTheIconRedAtTenPercent) {
    Spawn();
    struct Case {
        float value;
        const char* text;
        // The text drops the fraction but the colour uses the full value. At 10.5 the HUD
        // therefore reads 10 without turning red, while exactly 10 is red.
        bool red;
    } cases[] = {{10.f, "10<size=12>/100</size>", true}, {10.5f, "10<size=12>/100</size>", false},
                 {99.9f, "99<size=12>/100</size>", false}, {0.f, "0<size=12>/100</size>", true}};
    for (const Case& c : cases) {
        Set(c.value);
        stamina->UpdateUI();
        EXPECT_EQ(hud->staminaText, c.text) << c.value;
        EXPECT_FLOAT_EQ(hud->staminaValue, c.value);
        EXPECT_EQ(hud->lowStamina, c.red) << c.value;
    }
}

TEST_F(Stamina, HeardOnceHoweverOftenEnabled) {
    Spawn();
    for (int i = 0; i < 3; ++i) {
        stamina->SetEnabled(false);
        // Each enabling must be matched by letting go of the event on disabling. If the
        // subscriptions piled up, one tap would be charged four times and leave 30 instead of 45.
        stamina->SetEnabled(true);
    }
    Set(50.f);
    StepBegins(AttackName::Tap);
    EXPECT_FLOAT_EQ(Value(), 45.f);
}

// Start values: the tutorial's 70, a checkpoint's saved stamina, full after a respawn.
struct StartCase {
    const char* name;
    bool tutorial;
    int checkpoint;
    bool respawned;
    float stamina;
};

class StartValue : public Stamina, public ::testing::WithParamInterface<StartCase> {
protected:
    void TearDown() override {
        // The hook outlives the test, so it is put back to a finished tutorial here. Otherwise the
        // tests that follow would also start with 70.
        MatchHooks::IsTutorialComplete() = [] { return true; };
        Stamina::TearDown();
    }
};

TEST_P(StartValue, ComesFromTheGameAndTheCheckpoint) {
    const StartCase& c = GetParam();
    // Replaced before Spawn, because the start value is chosen while the player comes up.
    if (c.tutorial) MatchHooks::IsTutorialComplete() = [] { return false; };
    // The progress stand-in is made with the level; its answers are set before the spawn frame.
    Spawn("", [&](PlayerLevel& level) {
        level.progress->lastCheckpoint = c.checkpoint;
        level.progress->respawned = c.respawned;
        // Every row has 40 saved, including those that must not use it. Fresh still starts at 100
        // for want of a checkpoint, and the respawn row shows that a respawn outranks checkpoint
        // 2.
        level.progress->saved.stamina = 40.f;
    });
    // Crouching has a rate of 0 in the campfire rows above, so the start value stays put while it
    // is compared. The tolerance of 0.5 covers what was gained before this call.
    Hold(PlayerState::Crouching); // no regeneration from here on
    EXPECT_NEAR(Value(), c.stamina, 0.5f) << "regenerates a little while the player lands";
}

INSTANTIATE_TEST_SUITE_P(Spawning, StartValue,
                         ::testing::Values(StartCase{"Fresh", false, 0, false, 100.f},
                                           StartCase{"Tutorial", true, 0, false, 70.f},
                                           StartCase{"FromACheckpoint", false, 2, false, 40.f},
                                           StartCase{"RespawnAfterACheckpoint", false, 2, true, 100.f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace playertest
