/*
 * Plays stances on spawned fighters in a stepped scene and checks what the stance manager does
 * over time. A request goes in through Play, the scene is advanced by a fixed number of physics
 * steps, and the outcome is read from the recorded hub events, the animator state and the
 * controller doubles. The later fixtures build on the first: one covers the delay before enemy
 * attacks, the other damage rolls, hits and engagement. Most timings come from one half-second
 * clip, so expected step counts can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "combat/CombatTestSupport.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"

namespace {

using namespace combattest;

// Half a second in 32 steps makes one step 1/64 s. An end point of 0.5 on the half-second clip is
// therefore reached after 16 steps.
constexpr int kHalfSecond = 32; // physics steps of kStep

// Shared by the tests below. Those that run a table call CombatScene::SetUp again for each row to
// get a fresh scene, while clip and recorder live on in the fixture.
class StanceManagerTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        clip = MakeClip("Half", 0.5f);
    }

    // A player-like fighter (no attack delay) with `stances`, its events recorded.
    Fighter& Player(std::vector<std::shared_ptr<const ICombatStance>> stances, const glm::vec3& at = glm::vec3(0.f)) {
        // The recorder is attached before the first step, so it hears what the hub raises from
        // then on.
        Fighter& f = Spawn<TestPlayer>("Player", MakeHolder(std::move(stances)), at);
        recorder.Attach(*f.hub);
        Steps(1); // components step from the frame after they started
        return f;
    }
    // The tests read "AnimState" as a step's clip being shown and "Idle" as the fighter having
    // left it through "ExitStance".
    std::string LayerZeroState(const Fighter& f) const { return f.animator->GetCurrentAnimatorStateInfo(0).name; }
    static int Playing(const Fighter& f) { return f.manager->StancePlayer().Index(); }

    // Steps until the recorder shows `line` (counted from now); -1 when it does not within `limit`.
    int StepsUntil(const std::string& line, int limit = 200) {
        // Lines recorded earlier are left out by comparing with this count. A line raised inside
        // Play, before this call, is therefore not found.
        const int before = recorder.Count(line);
        for (int i = 1; i <= limit; ++i) {
            Steps(1);
            if (recorder.Count(line) > before) return i;
        }
        return -1;
    }

    engine::ClipPtr clip;
    // Lines pile up until a test clears them, so loops that count events empty the list for each
    // row.
    HubRecorder recorder;
};

// ---------------------------------------------------------------- replacement

TEST_F(StanceManagerTest, ReplacementRule) {
    // An unforced request is dropped while anything plays, even when it names the same stance. A
    // forced one always replaces what plays, and forcing Tap over Tap starts it anew, which gives
    // the second "started Tap".
    const struct {
        const char* name;
        bool playing;         // Tap plays when the request comes
        AttackName requested; // Tap, Skill_1 (another attack) or React1
        bool forced;
        AttackName current;   // what plays afterwards
        int tapStarts;        // "started Tap" lines in all
        bool restarted;       // the stance is back at its start
    } rows[] = {
        {"nothing playing", false, AttackName::Tap, false, AttackName::Tap, 1, true},
        {"same stance again", true, AttackName::Tap, false, AttackName::Tap, 1, false},
        {"another unforced", true, AttackName::Skill_1, false, AttackName::Tap, 1, false},
        {"another forced", true, AttackName::React1, true, AttackName::React1, 1, true},
        {"same stance forced", true, AttackName::Tap, true, AttackName::Tap, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        recorder.lines.clear();
        Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip)}}),
                             MakeAttack(AttackName::Skill_1, {{AttackStep(clip)}}),
                             MakeReaction(AttackName::React1, {ReactStep(clip)})});
        if (row.playing) {
            f.manager->Play(AttackName::Tap, false);
            // Eight steps move the clip position off 0, so that a position of 0 after the request
            // can only mean a restart.
            Steps(8);
        }
        f.manager->Play(row.requested, row.forced);
        ASSERT_TRUE(f.manager->IsPlayingCombat());
        EXPECT_EQ(f.manager->CurrentCombatStance()->stanceName, row.current);
        EXPECT_EQ(recorder.Count("started Tap"), row.tapStarts);
        EXPECT_FALSE(recorder.Saw("finished Tap")) << "a cancelled stance raises no finished event";
        EXPECT_EQ(f.manager->AnimController().GetCurrentAnimationPosition() == 0.f, row.restarted);
    }
}

// Even a forced request has no effect here: nothing plays and no event is raised.
TEST_F(StanceManagerTest, AStanceMissingFromTheHolderIsIgnored) {
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip)}})});
    f.manager->Play(AttackName::Skill_2, true);
    EXPECT_FALSE(f.manager->IsPlayingCombat());
    EXPECT_TRUE(recorder.lines.empty());
}

// No step is run after Play, so both events and the change of animator state happen inside the
// call. A listener to the started event can rely on the first step being set up already.
TEST_F(StanceManagerTest, TheFirstStepBeginsBeforeTheStanceStarted) {
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip)}})});
    f.manager->Play(AttackName::Tap, false);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"step Tap", "started Tap"}));
    EXPECT_EQ(LayerZeroState(f), "AnimState");
}

// ---------------------------------------------------------------- steps, end points, "ExitStance"

TEST_F(StanceManagerTest, ComboWindow) {
    // In the allowed row the controller is asked at step 16 and again 16 steps later, at the
    // second step's end point, which ends the stance at 32. In the refused row it is asked once at
    // step 16, and the first step then plays on to 32.
    const struct {
        const char* name;
        bool allow;
        float firstEndPoint;
        int secondStepAt; // steps after the start; -1: never
        int finishedAt;
        int asks;
        const char* stateAfter; // "Idle" when "ExitStance" fired
    } rows[] = {
        // Allowed at both end points: the last step continues, so no "ExitStance".
        {"allowed", true, 0.5f, 16, 32, 2, "AnimState"},
        // Refused: the step runs its full duration and the stance ends with "ExitStance".
        {"refused", false, 0.5f, -1, 32, 1, "Idle"},
        // No end point: the step plays out and the stance finishes whatever the controller says.
        {"no end point", true, 0.f, -1, 32, 0, "Idle"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        recorder.lines.clear();
        Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip, row.firstEndPoint), AttackStep(clip, 0.5f)}},
                                        /*combo*/ true)});
        f.controller->allowCombo = row.allow;
        f.manager->Play(AttackName::Tap, false);
        int secondStep = -1, finished = -1;
        // The cap of 80 steps is well past the expected 32, so a stance that hangs shows up as -1
        // instead of an endless loop.
        for (int i = 1; i <= 80 && finished < 0; ++i) {
            Steps(1);
            // Play already recorded the first "step Tap", so the second line marks the change of
            // step.
            if (secondStep < 0 && recorder.Count("step Tap") == 2) secondStep = i;
            if (recorder.Saw("finished Tap")) finished = i;
        }
        EXPECT_EQ(secondStep, row.secondStepAt);
        EXPECT_EQ(finished, row.finishedAt);
        EXPECT_EQ(f.controller->comboAsks, row.asks);
        EXPECT_EQ(LayerZeroState(f), row.stateAfter);
        EXPECT_FALSE(f.manager->IsPlayingCombat());
    }
}

TEST_F(StanceManagerTest, QueueStepsMoveOnAtTheirEndPointOrFullDuration) {
    // The middle step has no end point, so the whole queue takes 16 + 32 + 16 = 64 steps.
    Fighter& f = Player({MakeAttack(AttackName::Skill_1,
                                    {{AttackStep(clip, 0.5f), AttackStep(clip), AttackStep(clip, 0.5f)}},
                                    false, /*queue*/ true)});
    f.manager->Play(AttackName::Skill_1, false);
    EXPECT_EQ(StepsUntil("step Skill_1"), 16);  // step 1 after step 0's end point
    EXPECT_EQ(StepsUntil("step Skill_1"), 32);  // step 2 after step 1's full half second
    EXPECT_EQ(LayerZeroState(f), "AnimState");  // no "ExitStance" between steps
    // Counted from the start of the last step: it too is cut at its end point instead of playing
    // its full 32 steps.
    EXPECT_EQ(StepsUntil("finished Skill_1"), 16);
    EXPECT_EQ(LayerZeroState(f), "Idle");       // the last step leaves the state
    // A queue moves on by itself and does not ask the controller for permission.
    EXPECT_EQ(f.controller->comboAsks, 0);
}

// An end point of 0.3 falls at 0.15 s, around step 10. Without the combo or queue flag it neither
// shortens the stance nor ends it early.
TEST_F(StanceManagerTest, AnEndPointOfAPlainStanceChangesNothing) {
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip, 0.3f)}})});
    f.manager->Play(AttackName::Tap, false);
    EXPECT_EQ(StepsUntil("finished Tap"), kHalfSecond);
    EXPECT_EQ(LayerZeroState(f), "Idle");
}

TEST_F(StanceManagerTest, AStanceStartedAsTheLastOneExitsKeepsItsState) {
    // A listener starting the next attack the moment one finishes (a queued tap) must not
    // lose it to the "ExitStance" the finished one left behind.
    auto events = MakeClip("Events", 0.5f, {ClipEvent(0.1f, "attack_start")});
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip)}}),
                         MakeAttack(AttackName::Skill_1, {{AttackStep(events)}})});
    int attackStarts = 0;
    f.hub->OnAttackStartEvent.Add([&] { ++attackStarts; });
    // The request is unforced, so it is accepted only because Tap no longer counts as playing when
    // its finished event is raised.
    f.hub->OnCombatStanceFinished.Add([&](const ICombatStance* s) {
        if (s->stanceName == AttackName::Tap) f.manager->Play(AttackName::Skill_1, false);
    });
    f.manager->Play(AttackName::Tap, false);
    // These are exactly the steps Tap needs, so Skill_1 starts within the last of them and the
    // state is checked before anything else can change it.
    Steps(kHalfSecond);
    ASSERT_TRUE(recorder.Saw("started Skill_1"));
    EXPECT_EQ(LayerZeroState(f), "AnimState");
    // Eight steps play 0.125 s, which is enough to pass the event placed at 0.1.
    Steps(8);
    EXPECT_EQ(attackStarts, 1) << "the new step's clip events fire";
}

// The step's own sound comes first, when Play begins the step, and the impacts follow when the hit
// event is raised. impact2 is left unset and must add no call between the other two.
TEST_F(StanceManagerTest, StepSoundsAndImpactsPlayOnTheFightersSource) {
    auto step = AttackStep(clip);
    step.audioClip = {"Whoosh", 0.3f};
    step.impact1 = {"Smack", 0.2f};
    step.impact3 = {"Crunch", 0.2f};
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{step}})});
    auto* source = f.root->AddComponent<engine::AudioSource>();
    f.manager->audioSource = source;
    f.controller->Setup();
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}), {0, 0, 5});
    f.manager->Play(AttackName::Tap, false);
    // Raises the hit event directly on the hub, so no hitbox or physics contact is needed.
    f.hub->TriggerAttackHitSuccessEvent(victim.attackable, glm::vec3(0.f), nullptr, "");
    std::vector<std::string> played;
    for (const auto& call : source->calls())
        if (call.kind == engine::AudioSource::CallKind::PlayOneShot) played.push_back(call.clip);
    EXPECT_EQ(played, (std::vector<std::string>{"Whoosh", "Smack", "Crunch"}));
}

// The clip's 0.5 s and the delay's 0.25 s make 0.75 played seconds. At half speed they take 1.5 s,
// which is 96 steps of 1/64 s.
TEST_F(StanceManagerTest, SpeedAndEndDelayStretchTheStep) {
    auto slow = AttackStep(clip);
    slow.speed = 0.5f;      // 1 s of play for the 0.5 s clip
    slow.endDelayInSecs = 0.25f; // and a quarter second more, counted in played seconds
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{slow}})});
    f.manager->Play(AttackName::Tap, false);
    EXPECT_EQ(f.animator->speed, 0.5f);
    EXPECT_EQ(StepsUntil("finished Tap"), 96);
    // The speed belongs to the step. It has to return to 1 afterwards, or whatever the animator
    // shows next would run slowly too.
    EXPECT_EQ(f.animator->speed, 1.f);
}

TEST_F(StanceManagerTest, OnlyTheFirstStepOfAStanceStartsAtTheClipStart) {
    // The third argument is where a step starts in its clip. The 0.4 of the first step is passed
    // over and it begins at 0, while the second step uses its 0.25.
    Fighter& f = Player({MakeAttack(AttackName::Skill_1, {{AttackStep(clip, 0.5f, 0.4f), AttackStep(clip, 0.f, 0.25f)}},
                                    false, true)});
    f.manager->Play(AttackName::Skill_1, false);
    EXPECT_EQ(f.manager->AnimController().GetCurrentAnimationPosition(), 0.f);
    EXPECT_EQ(f.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    // Stops in the very step in which the second one begins, before its position has moved on from
    // the start value.
    StepsUntil("step Skill_1");
    EXPECT_EQ(f.manager->AnimController().GetCurrentAnimationPosition(), 0.25f);
}

// Both steps are shown in the same animator state, so the state's name cannot tell them apart.
// Only the clip inside it changes.
TEST_F(StanceManagerTest, TheStepClipIsSwappedIntoAnimState) {
    auto other = MakeClip("Other", 0.5f);
    Fighter& f = Player({MakeAttack(AttackName::Skill_1, {{AttackStep(clip, 0.5f), AttackStep(other)}}, false, true)});
    f.manager->Play(AttackName::Skill_1, false);
    // Asserted before the indexing below, which needs a clip to be present.
    ASSERT_EQ(f.animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_EQ(f.animator->GetCurrentAnimatorClipInfo(0)[0].clip, clip);
    StepsUntil("step Skill_1");
    EXPECT_EQ(f.animator->GetCurrentAnimatorClipInfo(0)[0].clip, other);
}

// ---------------------------------------------------------------- bad designer data

TEST_F(StanceManagerTest, BadDataNeverLocksTheFighter) {
    auto zero = MakeClip("Zero", 0.f);
    // A stance with nothing to play ends inside Play itself. A step that exists but has no clip,
    // or one without length, is begun and ends after one physics step. Either way the fighter is
    // free to play something else.
    const struct {
        const char* name;
        std::shared_ptr<CombatAttackStance> stance;
        int finishedAt; // steps; 0: at once
    } rows[] = {
        {"no attack set", MakeAttack(AttackName::Tap, {}), 0},
        {"empty step list", MakeAttack(AttackName::Tap, {{}}), 0},
        {"step without clip", MakeAttack(AttackName::Tap, {{AttackStep(nullptr)}}), 1},
        {"clip of length 0", MakeAttack(AttackName::Tap, {{AttackStep(zero)}}), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        recorder.lines.clear();
        Fighter& f = Player({row.stance});
        f.manager->Play(AttackName::Tap, false);
        // A finish inside Play is already on record and StepsUntil counts new lines only, so it
        // has to be looked for first.
        const int finished = recorder.Saw("finished Tap") ? 0 : StepsUntil("finished Tap", 10);
        EXPECT_EQ(finished, row.finishedAt);
        // The started event is raised even when there is nothing to play, so listeners that pair
        // it with the finished event stay in balance.
        EXPECT_TRUE(recorder.Saw("started Tap"));
        EXPECT_FALSE(f.manager->IsPlayingCombat());
    }
}

// ---------------------------------------------------------------- enemy attacks

class EnemyAttackTest : public StanceManagerTest {
protected:
    // Unlike a player-like fighter, this one waits before an attack. It gets a half-second attack
    // and a half-second reaction, which the delay tests play against each other.
    Fighter& Enemy() {
        Fighter& f = Spawn<TestEnemy>("Enemy", MakeHolder({MakeAttack(AttackName::Tap, {{AttackStep(clip)}}),
                                                           MakeReaction(AttackName::React1, {ReactStep(clip)})}));
        recorder.Attach(*f.hub);
        return f;
    }
};

// The two runs lie on either side of the delay: 0.28 s is still before 0.3 s, and 0.28 + 0.05 =
// 0.33 s is past it.
TEST_F(EnemyAttackTest, IsAnnouncedAtOnceAndStartsAfterThreeTenths) {
    Fighter& f = Enemy();
    f.manager->Play(AttackName::Tap, false);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"about Tap"}));
    EXPECT_FALSE(f.manager->IsPlayingCombat());
    Run(0.28f);
    EXPECT_FALSE(f.manager->IsPlayingCombat());
    Run(0.05f);
    EXPECT_TRUE(f.manager->IsPlayingCombat());
    EXPECT_EQ(recorder.Count("started Tap"), 1);
}

// The reaction begins at 0.1 s and lasts 0.5 s, so it is still playing when the attack's delay
// runs out at 0.3 s. At that moment the reaction starts a second time and the announced Tap is not
// played at all.
TEST_F(EnemyAttackTest, AReactionMeanwhilePlaysAtOnceAndStartsAgainWhenTheDelayEnds) {
    Fighter& f = Enemy();
    f.manager->Play(AttackName::Tap, false);
    Run(0.1f);
    f.manager->Play(AttackName::React1, true);
    EXPECT_EQ(recorder.Count("started React1"), 1);
    // Brings the total to 0.35 s, just past the end of the delay.
    Run(0.25f);
    EXPECT_EQ(recorder.Count("started React1"), 2);
    EXPECT_FALSE(recorder.Saw("started Tap"));
    EXPECT_EQ(f.manager->CurrentCombatStance()->stanceName, AttackName::React1);
}

TEST_F(EnemyAttackTest, DoesNothingWhenTheFighterDiedMeanwhile) {
    Fighter& f = Enemy();
    f.manager->Play(AttackName::Tap, false);
    Run(0.1f);
    // Death comes after the attack was requested, so this passes only if the flag is looked at
    // when the delay ends, not just in Play.
    f.controller->dead = true;
    Run(0.4f);
    EXPECT_FALSE(f.manager->IsPlayingCombat());
    EXPECT_FALSE(recorder.Saw("started Tap"));
}

// ---------------------------------------------------------------- damage and hits

class StanceDamageTest : public StanceManagerTest {
protected:
    // A combo stance of two steps, the first with an end point at step 16 and the second playing
    // out in full. designerDamage is the value in the asset, which the tests tell apart from the
    // rolled one.
    std::shared_ptr<CombatAttackStance> Stance(int designerDamage) {
        auto dice = std::make_shared<AttackDamageDice>();
        dice->maxDiceRoll = 1;
        dice->minRange = 1;
        // One roll from 1 to 999 makes it unlikely that two rolls, or a roll and the designer
        // value, are equal by chance.
        dice->maxRange = 1000;
        auto stance = MakeAttack(AttackName::Tap, {{AttackStep(clip, 0.5f), AttackStep(clip)}}, true);
        stance->damageDice = dice;
        stance->damage = designerDamage;
        return stance;
    }
    // Lands a hit through the attacker's hub, as a hit window does.
    static void Hit(Fighter& attacker, Fighter& victim) {
        attacker.hub->TriggerAttackHitSuccessEvent(victim.attackable, glm::vec3(0.f), nullptr, "right_arm_hitbox_start");
    }
};

TEST_F(StanceDamageTest, EachFighterDeliversTheDamageItRolledWhenItsStepBegan) {
    auto stance = Stance(7);
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}), {0, 0, 5});
    Fighter& a = Spawn<TestPlayer>("A", MakeHolder({stance}), {-2, 0, 0});
    Fighter& b = Spawn<TestPlayer>("B", MakeHolder({stance}), {2, 0, 0});
    // A step rolls damage only when the fighter has a target, so both are given one before they
    // play.
    Target(a, &victim);
    Target(b, &victim);
    a.manager->Play(AttackName::Tap, false);
    const int rolledByA = a.manager->GetAttackDamage(*stance);
    Steps(4);
    b.manager->Play(AttackName::Tap, false); // the same shared stance, a roll of its own
    const int rolledByB = b.manager->GetAttackDamage(*stance);
    // Equal values would make the checks below pass without proving that the rolls are separate,
    // so the test stops here.
    ASSERT_NE(rolledByA, rolledByB);
    ASSERT_NE(rolledByA, 7);

    // Both hits land after both rolls. A roll stored in the shared stance would make A deal B's
    // number.
    Hit(a, victim);
    Hit(b, victim);
    ASSERT_EQ(a.controller->dealt.size(), 1u);
    ASSERT_EQ(b.controller->dealt.size(), 1u);
    EXPECT_EQ(a.controller->dealt[0].damage, rolledByA);
    EXPECT_EQ(b.controller->dealt[0].damage, rolledByB);
    // The rolls can add up to more than 100, so this expects plain subtraction, with health going
    // below 0 if need be.
    EXPECT_EQ(victim.controller->health, 100 - rolledByA - rolledByB);
    EXPECT_EQ(stance->damage, 7); // the asset keeps its designer value
}

// Covers two cases: a fighter that has not rolled yet deals the designer's 7, and one that has
// rolled keeps that number when a later step begins without a target.
TEST_F(StanceDamageTest, WithoutATargetTheStepKeepsTheLastRoll) {
    auto stance = Stance(7);
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}), {0, 0, 5});
    Fighter& a = Spawn<TestPlayer>("A", MakeHolder({stance}));
    Steps(1);
    a.manager->Play(AttackName::Tap, false); // no target: the designer value stands
    EXPECT_FALSE(recorder.Saw("closegap"));
    Hit(a, victim);
    EXPECT_EQ(a.controller->dealt.at(0).damage, 7);

    // Lets the first stance run out. An unforced Play of the same stance while it still plays
    // would be ignored, and no roll would happen.
    Steps(kHalfSecond + 2);
    Target(a, &victim);
    a.manager->Play(AttackName::Tap, false);
    const int rolled = a.manager->GetAttackDamage(*stance);
    // The target is taken away after the roll, and the combo is allowed so that the stance moves
    // on to its second step.
    Target(a, nullptr);
    a.controller->allowCombo = true;
    Steps(16); // the second step begins without a target
    ASSERT_EQ(a.manager->StancePlayer().Index(), 1);
    Hit(a, victim);
    // Entry 0 is the earlier hit for 7, so entry 1 is the one landed in the second step.
    EXPECT_EQ(a.controller->dealt.at(1).damage, rolled);
}

// Four hits are raised during the stance and two are dealt: the second in each step is dropped,
// and the start of a new step allows one more.
TEST_F(StanceDamageTest, AStepLandsOneHitAndTheNextStepAnother) {
    auto stance = Stance(7);
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}), {0, 0, 5});
    Fighter& a = Spawn<TestPlayer>("A", MakeHolder({stance}));
    Steps(1);
    Target(a, &victim);
    a.controller->allowCombo = true;
    a.manager->Play(AttackName::Tap, false);
    Hit(a, victim);
    Hit(a, victim);
    EXPECT_EQ(a.controller->dealt.size(), 1u);
    Steps(16);
    ASSERT_EQ(a.manager->StancePlayer().Index(), 1);
    Hit(a, victim);
    Hit(a, victim);
    EXPECT_EQ(a.controller->dealt.size(), 2u);
    // The second step has no end point and takes its full 32 steps. The extra one makes sure the
    // stance is over.
    Steps(kHalfSecond + 1);
    Hit(a, victim); // no stance: no handler
    EXPECT_EQ(a.controller->dealt.size(), 2u);
}

// The fighter counts as engaged while a stance plays, and for the threshold of 2 s after its last
// hit. The hit also passes the victim's camp and the time to the ticket system.
TEST_F(StanceDamageTest, EngagementLastsTheThresholdAfterTheLastHitAndReachesTheCamp) {
    auto* tickets = engine::Engine::Get().CreateGameObject("Roster")->AddComponent<TestTicketSystem>();
    auto stance = Stance(7);
    Fighter& victim = Spawn<TestEnemy>("Victim", MakeHolder({}), {0, 0, 5});
    victim.As<TestEnemy>()->campId = 4;
    Fighter& a = Spawn<TestPlayer>("A", MakeHolder({stance}));
    a.controller->Setup(2.f);
    Target(a, &victim);
    EXPECT_FALSE(a.manager->IsEngagedInCombat()) << "no hit landed yet";
    a.manager->Play(AttackName::Tap, false);
    EXPECT_TRUE(a.manager->IsEngagedInCombat());
    Steps(8);
    Hit(a, victim);
    // No step runs between the hit and this reading, so it is the time the hit was stamped with.
    const float hitAt = engine::Time::time();
    EXPECT_FLOAT_EQ(a.manager->LastCombatPlayedTS(), hitAt);
    ASSERT_EQ(tickets->calls.size(), 1u);
    EXPECT_EQ(tickets->calls[0].campId, 4);
    EXPECT_FLOAT_EQ(tickets->calls[0].timeStamp, hitAt);

    // The stance is over by now, so only the time since the hit, 1.9 s out of 2, keeps the fighter
    // engaged. Another 0.2 s makes 2.1 s and ends it.
    Run(1.9f);
    EXPECT_FALSE(a.manager->IsPlayingCombat());
    EXPECT_TRUE(a.manager->IsEngagedInCombat());
    Run(0.2f);
    EXPECT_FALSE(a.manager->IsEngagedInCombat());
    // A new time stamp alone is enough to begin the window again, without a stance or a hit.
    a.manager->UpdateLastCombatPlayedTS(engine::Time::time());
    EXPECT_TRUE(a.manager->IsEngagedInCombat());
}

// Here the camp comes from the attacker, while in the test above it came from the victim. In both
// cases it is the enemy's camp that is reported.
TEST_F(StanceDamageTest, AnEnemyHittingThePlayerKeepsItsOwnCampEngaged) {
    auto* tickets = engine::Engine::Get().CreateGameObject("Roster")->AddComponent<TestTicketSystem>();
    Fighter& player = Spawn<TestPlayer>("Player", MakeHolder({}), {0, 0, 5});
    Fighter& enemy = Spawn<TestEnemy>("Enemy", MakeHolder({Stance(7)}));
    enemy.As<TestEnemy>()->campId = 9;
    Target(enemy, &player);
    enemy.manager->Play(AttackName::Tap, false);
    // Gets past the enemy's 0.3 s delay, since a hit raised before the stance plays would not be
    // handled.
    Run(0.35f);
    ASSERT_TRUE(enemy.manager->IsPlayingCombat());
    Hit(enemy, player);
    ASSERT_EQ(tickets->calls.size(), 1u);
    EXPECT_EQ(tickets->calls[0].campId, 9);
}

// ---------------------------------------------------------------- queries

TEST_F(StanceManagerTest, StaminaCostOfAttacksOnly) {
    // A reaction and a stance the holder lacks are treated alike: the cost is 0 and a warning
    // names the request.
    auto tap = MakeAttack(AttackName::Tap, {{AttackStep(clip)}});
    tap->staminaCost = 6.5f;
    Fighter& f = Player({tap, MakeReaction(AttackName::React1, {ReactStep(clip)})});
    const struct {
        AttackName name;
        float cost;
        bool warned;
    } rows[] = {{AttackName::Tap, 6.5f, false}, {AttackName::React1, 0.f, true}, {AttackName::Skill_2, 0.f, true}};
    for (const auto& row : rows) {
        engine::Debug::ClearCapture();
        EXPECT_EQ(f.manager->GetStaminaCost(row.name), row.cost);
        // Compared with the row's flag instead of just expected, so a warning for a valid attack
        // fails as well.
        EXPECT_EQ(engine::Debug::CapturedContains("No stamina cost found for: " + AttackNameToString(row.name),
                                                  engine::LogType::Warning, false),
                  row.warned);
    }
}

TEST_F(StanceManagerTest, GroundedWhileAKnockdownReactionPlays) {
    Fighter& f = Player({MakeAttack(AttackName::Tap, {{AttackStep(clip)}}),
                         MakeReaction(AttackName::React1, {ReactStep(clip)}),
                         MakeReaction(AttackName::React4, {ReactStep(clip)}, /*grounded*/ true)});
    const struct {
        AttackName stance;
        bool grounded;
    } rows[] = {{AttackName::Tap, false}, {AttackName::React1, false}, {AttackName::React4, true}};
    for (const auto& row : rows) {
        // Forced, so that each stance replaces the one from the row before without waiting for it
        // to finish.
        f.manager->Play(row.stance, true);
        EXPECT_EQ(f.manager->IsGrounded(), row.grounded) << AttackNameToString(row.stance);
    }
    // Outlasts React4 by one step and shows that being grounded ends with the reaction and is not
    // a state that stays.
    Steps(kHalfSecond + 1);
    EXPECT_FALSE(f.manager->IsGrounded());
}

// ---------------------------------------------------------------- root motion

TEST_F(StanceManagerTest, RootMotionMovesTheFighterWhileTheStepAppliesIt) {
    auto backward = MakeClip("Back", 0.5f);
    // MakeClip hands out a pointer to a const clip, so the cast is needed to set a velocity. At 1
    // unit per second backward, half a second of play moves the fighter 0.5 units.
    std::const_pointer_cast<engine::AnimationClip>(backward)->rootVelocity = glm::vec3(0.f, 0.f, -1.f);
    AnimationData moving = ReactStep(backward);
    moving.applyRootMotion = true;
    // Uses the same moving clip, so the fighter staying in place can only be due to the step's
    // flag.
    auto still = AttackStep(backward); // root motion off
    const struct {
        const char* name;
        AttackName stance;
        bool mover; // a character controller on the fighter
        float moved;
    } rows[] = {{"reaction", AttackName::React1, false, 0.5f},
                {"reaction through the mover", AttackName::React1, true, 0.5f},
                {"attack without root motion", AttackName::Tap, false, 0.f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        Fighter& f = Player({MakeAttack(AttackName::Tap, {{still}}), MakeReaction(AttackName::React1, {moving})},
                            glm::vec3(0.f, 0.f, 0.f));
        if (row.mover) {
            f.root->AddComponent<engine::CharacterController>();
            f.controller->Setup(); // picks the mover up
        }
        f.manager->Play(row.stance, true);
        Steps(kHalfSecond);
        // Backward is negative z, hence the sign. The tolerance of 0.05 allows for about three
        // steps of movement, each 1/64 of a unit.
        EXPECT_NEAR(-f.root->transform()->position().z, row.moved, 0.05f);
        EXPECT_NEAR(f.root->transform()->position().x, 0.f, 1e-4f);
    }
}

} // namespace
