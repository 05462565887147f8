// The player's melee controller on a player fighter facing a target fighter 0.9 m ahead:
// the combo rule at each step's end point, refusals, the stance per held weapon, hit
// reactions, landed hits (wear, final-blow slow motion) and symmetric subscriptions.
#include <gtest/gtest.h>

#include <cmath>

#include "MeleeTestSupport.h"
#include "engine/Time.h"
#include "framework/match/MatchHooks.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_TouchHelper.h"

namespace {

using namespace meleetest;

class MeleeController : public MeleeWorld {
protected:
    void SetUp() override {
        MeleeWorld::SetUp();
        enemy = SpawnEnemy("Enemy", {0.f, 0.f, 0.9f});
        // Every made attack deals 10, so 1000 health outlasts the combos here; a test that wants a
        // kill lowers it first.
        enemy->health = 1000;
        // Gives the periodic target scan 55 frames of 0.02 s to run before the first tap.
        RunFor(1.1f); // one scan
    }
    // Taps, then taps again `before` seconds before the first step's end point (none when
    // negative) and plays the stance out; the number of steps that began.
    int ComboSteps(std::vector<float> before) {
        events.clear();
        melee->comboAsks.clear();
        const float t0 = engine::Time::time();
        melee->OnAttack();
        for (float b : before) {
            while (engine::Time::time() - t0 < kEndPoint - b - 1e-4f) Frames(1);
            // All waits are measured from the first tap, so `before` has to run from larger to
            // smaller: {0.3, 0.1} taps at 0.2 s and 0.4 s. The 0.0001 s slack keeps a rounding
            // error in the clock from costing one more frame.
            melee->OnAttack();
        }
        RunUntilStanceEnds();
        return StepsBegun(AttackName::Tap);
    }
    TestEnemy* enemy = nullptr;
};

TEST_F(MeleeController, TheFirstEndPointComesHalfASecondIntoTheStep) {
    const float t0 = engine::Time::time();
    melee->OnAttack();
    RunUntilStanceEnds();
    // Without a second tap the first step gets no for an answer and no second step starts, so
    // there is exactly one question.
    ASSERT_EQ(melee->comboAsks.size(), 1u);
    EXPECT_NEAR(melee->comboAsks[0] - t0, kEndPoint, kFrame + 1e-4f);
    EXPECT_EQ(StepsBegun(AttackName::Tap), 1);
}

TEST_F(MeleeController, AComboContinuesOnlyForTheSameTapWithinTheLastFifthOfASecond) {
    struct Case {
        std::vector<float> tapsBeforeEnd;
        int steps;
    } cases[] = {{{}, 1}, {{0.1f}, 2}, {{0.3f}, 1}, {{0.3f, 0.1f}, 2}, {{0.18f}, 2}};
    // Counted from the first tap, 0.1 before the end is 0.4 s and continues, while 0.3 is 0.2 s
    // and comes too early. {0.3, 0.1} shows that an early tap does not spoil a later one. No case
    // goes past two steps, because nothing is tapped during the second.
    for (const auto& c : cases) {
        EXPECT_EQ(ComboSteps(c.tapsBeforeEnd), c.steps) << "taps " << c.tapsBeforeEnd.size();
        RunFor(0.1f);
    }
}

TEST_F(MeleeController, ADifferentInputAtTheEndPointDoesNotContinue) {
    melee->OnAttack();
    while (engine::Time::time() < kEndPoint - 0.1f) Frames(1);
    melee->playerLastInput = AttackName::Skill_1; // the last tap was something else
    melee->playerLastInputTS = engine::Time::time();
    RunUntilStanceEnds();
    EXPECT_EQ(StepsBegun(AttackName::Tap), 1);
}

TEST_F(MeleeController, TapAndHoldContinuesAHoldStanceWhileActive) {
    // The hold stance is asked only whether the hold is on, not for a recent tap.
    auto hold = std::make_shared<CombatAttackStance>();
    hold->stanceName = AttackName::TapHold;
    melee->playerLastInput = AttackName::None;
    kv_TouchHelper::OnTapAndHoldEnable.Invoke();
    EXPECT_TRUE(melee->CanContinueComboStreak(*hold));
    kv_TouchHelper::OnTapAndHoldDisable.Invoke();
    EXPECT_FALSE(melee->CanContinueComboStreak(*hold));
}

TEST_F(MeleeController, ADeadTargetEndsTheCombo) {
    // 10 damage on 10 health leaves 0, and the hit window opens 0.2 s into the step, so the target
    // is dead before the question at 0.5 s. The tap 0.1 s before the end would otherwise earn a
    // second step.
    enemy->health = 10; // the first hit kills
    EXPECT_EQ(ComboSteps({0.1f}), 1);
    EXPECT_TRUE(enemy->dead);
    ASSERT_FALSE(melee->comboAnswers.empty());
    EXPECT_FALSE(melee->comboAnswers[0]);
}

TEST_F(MeleeController, AWornOutClubRefusesTheNextStepAndIsDroppedWhenTheStanceEnds) {
    // A durability of 1 is used up by the first hit, well before the second tap at 0.4 s. That tap
    // is inside the combo window, so it is the worn-out club that refuses the step.
    Take(playertest::Club, 1);
    ASSERT_EQ(guns->GetCurrentGunID(), playertest::Club);
    events.clear();
    const float t0 = engine::Time::time();
    melee->OnAttack();
    while (engine::Time::time() - t0 < kEndPoint - 0.1f) Frames(1);
    EXPECT_TRUE(guns->CurrentGun->IsDurabilityOver()) << "the first hit wore it out";
    melee->OnAttack();
    RunUntilStanceEnds();
    EXPECT_EQ(StepsBegun(AttackName::Tap_Weapon_Club), 1);
    RunFor(0.5f);
    EXPECT_EQ(guns->GetCurrentGunID(), playertest::Hands) << "dropped after its stance finished";
}

TEST_F(MeleeController, TapsAreRefusedBeforeTheMatchWhileBlockingAndWhileResting) {
    struct Case {
        const char* name;
        // `refuse` puts the player into the state and `allow` leaves it again; blocking appears
        // three times because three different events release it.
        std::function<void()> refuse, allow;
    } cases[] = {
        {"match not started", [this] { guns->isGameStarted = false; }, [this] { guns->isGameStarted = true; }},
        {"blocking", [] { kv_TouchHelper::OnBlockEnable.Invoke(); }, [] { kv_TouchHelper::OnBlockDisable.Invoke(); }},
        {"blocking, released by the rest button", [] { kv_TouchHelper::OnBlockEnable.Invoke(); },
         [] { kv_TouchHelper::OnRest.Invoke(); }},
        {"blocking, released at a camp-fire", [] { kv_TouchHelper::OnBlockEnable.Invoke(); },
         [] { RestingAreaEvents::OnAreaEnter.Invoke(); }},
        {"resting", [] { RestingEvents::OnRestingStarted.Invoke(); }, [] { RestingEvents::OnRestingCompleted.Invoke(); }},
    };
    for (const auto& c : cases) {
        c.refuse();
        // Both inputs go in while refused and neither may start a stance, then or later: the check
        // after `allow` expects the tap just made, not a queued skill.
        kv_TouchHelper::OnAttack.Invoke();
        kv_TouchHelper::OnAbility1.Invoke();
        Frames(2);
        EXPECT_FALSE(csm->IsPlayingCombat()) << c.name;
        c.allow();
        kv_TouchHelper::OnAttack.Invoke();
        Frames(2);
        EXPECT_EQ(PlayingStance(), AttackName::Tap) << c.name;
        // The next case expects nothing to be playing, so this stance has to run out first.
        RunUntilStanceEnds();
    }
}

TEST_F(MeleeController, BareHandsTapAndBlockWriteTheAnimator) {
    melee->OnBlockEnabled();
    EXPECT_EQ(animator->GetInteger("MeleeWeapon"), 0);
    EXPECT_TRUE(animator->GetBool("Blocked"));
    melee->OnBlockDisabled();
    EXPECT_FALSE(animator->GetBool("Blocked"));
    melee->OnAttack();
    Frames(1);
    EXPECT_EQ(PlayingStance(), AttackName::Tap);
}

struct WeaponCase {
    int gunId;
    AttackName tap;
    int meleeWeapon;
};

class HeldWeapon : public MeleeController, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(HeldWeapon, PicksTheTapStanceAndMeleeWeaponValue) {
    const WeaponCase c = GetParam();
    Take(c.gunId, 20);
    ASSERT_EQ(guns->GetCurrentGunID(), c.gunId);
    melee->OnBlockEnabled();
    // The block is released before the tap, since a blocking player's taps are refused.
    melee->OnBlockDisabled();
    EXPECT_EQ(animator->GetInteger("MeleeWeapon"), c.meleeWeapon);
    melee->OnAttack();
    Frames(1);
    EXPECT_EQ(PlayingStance(), c.tap);
    // The input is remembered under the weapon's own stance name, not as plain Tap.
    EXPECT_EQ(melee->playerLastInput, c.tap);
}

INSTANTIATE_TEST_SUITE_P(Weapons, HeldWeapon,
                         ::testing::Values(WeaponCase{playertest::Club, AttackName::Tap_Weapon_Club, 1},
                                           WeaponCase{playertest::Axe, AttackName::Tap_Weapon_Axe, 2},
                                           WeaponCase{playertest::Pipe, AttackName::Tap_Weapon_Pipe, 3}));

TEST_F(MeleeController, SkillsRaiseTheirActivationEventByHeldWeapon) {
    std::vector<std::string> raised;
    // The handlers hold a reference to the local `raised` while the events are static, so they
    // must be cleared before the test returns. A failing ASSERT would return before the clearing,
    // so the checks in between have to be EXPECT.
    SkillActivationEvents::Skill1Activated.Add([&] { raised.push_back("1"); });
    SkillActivationEvents::Skill2Activated.Add([&] { raised.push_back("2"); });
    SkillActivationEvents::Skill1WeaponActivated.Add([&] { raised.push_back("1w"); });
    SkillActivationEvents::Skill2WeaponActivated.Add([&] { raised.push_back("2w"); });
    melee->OnAbility2();
    Frames(1);
    EXPECT_EQ(PlayingStance(), AttackName::Skill_2);
    melee->OnAbility1(); // ignored by the playing stance, yet its button cools down
    EXPECT_EQ(PlayingStance(), AttackName::Skill_2);
    RunUntilStanceEnds();
    Take(playertest::Club, 20);
    melee->OnAbility1();
    Frames(1);
    EXPECT_EQ(PlayingStance(), AttackName::Skill_1_Weapon);
    // "2" is the bare-handed skill, "1" the press that the playing stance ignored, and "1w" the
    // press with the club in hand.
    EXPECT_EQ(raised, (std::vector<std::string>{"2", "1", "1w"}));
    EXPECT_EQ(melee->playerLastInput, AttackName::None) << "skills are not combo taps";
    SkillActivationEvents::Skill1Activated.Clear();
    SkillActivationEvents::Skill2Activated.Clear();
    SkillActivationEvents::Skill1WeaponActivated.Clear();
    SkillActivationEvents::Skill2WeaponActivated.Clear();
}

TEST_F(MeleeController, AHitCutsTheAttackOffAndPlaysTheArmedReactionWithAWeapon) {
    Take(playertest::Club, 20);
    melee->OnAttack();
    // Three frames are 0.06 s, so the attack is cut off before its hit window opens at 0.2 s.
    Frames(3);
    ASSERT_EQ(PlayingStance(), AttackName::Tap_Weapon_Club);
    hub->TriggerDamageReceivedEvent(AttackName::React2);
    Frames(1);
    EXPECT_EQ(PlayingStance(), AttackName::React2_weapon);
    EXPECT_TRUE(guns->IsMeleeAnimationBeingPlayed) << "until the reaction finishes";
    EXPECT_EQ(std::count(shakes.begin(), shakes.end(), static_cast<int>(CameraShakeKind::DamageTaken)), 1);
    RunUntilStanceEnds();
    EXPECT_FALSE(guns->IsMeleeAnimationBeingPlayed);
}

TEST_F(MeleeController, AReEnabledControllerHearsEachEventOnce) {
    melee->SetEnabled(false);
    // A second subscription left over from the first enabling would show as two shakes for one
    // hit.
    melee->SetEnabled(true);
    hub->TriggerDamageReceivedEvent(AttackName::React1);
    EXPECT_EQ(std::count(shakes.begin(), shakes.end(), static_cast<int>(CameraShakeKind::DamageTaken)), 1);
    int blocks = 0;
    melee->IsBlockEnabled = false;
    kv_TouchHelper::OnBlockEnable.Invoke();
    blocks += melee->IsBlockEnabled;
    EXPECT_EQ(blocks, 1);
    melee->SetEnabled(false);
    kv_TouchHelper::OnBlockDisable.Invoke();
    EXPECT_TRUE(melee->IsBlockEnabled) << "a disabled controller does not listen";
}

TEST_F(MeleeController, ALandedHitGivesTheForceAndDamageAndTicketsTheTarget) {
    kv_GameData::Instance()->enemyAttackTicketSystem = true;
    melee->OnAttack();
    // 0.4 s is past the hit window from 0.2 s to 0.35 s and short of the end point at 0.5 s, so
    // the stance still plays and its target is still set. The window hits once, although it stays
    // open for several frames.
    RunFor(0.4f);
    ASSERT_EQ(enemy->damages.size(), 1u);
    EXPECT_EQ(enemy->damages[0], 10);
    EXPECT_EQ(enemy->reactions[0], AttackName::React1);
    EXPECT_EQ(enemy->forces.size(), 1u);
    ASSERT_EQ(level->ticketHolders.size(), 1u);
    EXPECT_EQ(level->ticketHolders[0], static_cast<ICombatAgent*>(enemy));
    EXPECT_EQ(melee->CurrentAttackTarget(), enemy->GetComponent<AttackableObject>());
    EXPECT_EQ(std::count(shakes.begin(), shakes.end(), static_cast<int>(CameraShakeKind::MeleeHit)), 1);
    RunUntilStanceEnds();
    EXPECT_EQ(melee->CurrentAttackTarget(), nullptr) << "cleared when the stance finished";
}

TEST_F(MeleeController, AClubHitWearsTheClub) {
    Take(playertest::Club, 5);
    melee->OnAttack();
    RunFor(0.4f);
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), 4);
}

TEST_F(MeleeController, TheLastOfACampAlwaysGetsTheSlowMotionOtherKillsAboutHalf) {
    AttackAnimationData step;
    // Damage is applied directly, without an animation or a hit window, so the victims can stand
    // away from the player; 10 damage on 5 health always kills.
    auto kill = [&](const std::string& name) {
        TestEnemy* victim = SpawnEnemy(name, {5.f, 0.f, 5.f});
        victim->health = 5;
        melee->ApplyDamage(victim->GetComponent<AttackableObject>(), 10, step, glm::vec3(0.f), nullptr);
        EXPECT_TRUE(victim->dead);
    };
    level->lastOfCamp = true;
    kill("Last");
    EXPECT_EQ(slowMotions, std::vector<float>{2.f});
    EXPECT_FLOAT_EQ(music.manager->CombatEndedTime, engine::Time::time()) << "the music stops at the kill";
    // -1 marks the time as untouched, so a later write by one of the other kills would show.
    music.manager->CombatEndedTime = -1.f;

    level->lastOfCamp = false;
    slowMotions.clear();
    for (int i = 0; i < 100; ++i) kill("Other" + std::to_string(i));
    // With an even chance the count would centre on 50 with a standard deviation of 5, so these
    // limits lie five deviations out. The seed set in SetUp keeps the draws the same from run to
    // run.
    EXPECT_GT(slowMotions.size(), 25u);
    EXPECT_LT(slowMotions.size(), 75u);
    EXPECT_EQ(music.manager->CombatEndedTime, -1.f) << "only the last of a camp stops the music";

    slowMotions.clear();
    TestEnemy* survivor = SpawnEnemy("Survivor", {5.f, 0.f, 5.f});
    for (int i = 0; i < 20; ++i)
        melee->ApplyDamage(survivor->GetComponent<AttackableObject>(), 1, step, glm::vec3(0.f), nullptr);
    EXPECT_TRUE(slowMotions.empty()) << "hits that do not kill";
}

TEST_F(MeleeController, LocomotionTurnsToCombatWithATargetAndBackAfterTwoIdleSeconds) {
    RunFor(1.f);
    EXPECT_GT(melee->GetCombatState(), 1.8f) << "combat locomotion towards 2";
    // The name suffix alone marks the target as lost; neither its health nor its dead flag
    // changes.
    enemy->gameObject()->name += " (die)";
    RunFor(1.2f); // lost at the next query; idle players keep the pose for up to 2 s
    EXPECT_TRUE(melee->waitingNormalLoc);
    EXPECT_GT(melee->GetCombatState(), 1.8f);
    // After this 3.2 s have passed since the name changed, enough for the query, the wait of up to
    // 2 s and the blend back towards 0.
    RunFor(2.f);
    EXPECT_FALSE(melee->waitingNormalLoc);
    EXPECT_LT(melee->GetCombatState(), 0.2f);
}

} // namespace
