// The character controller: fall measurement and damage, the speed setter, movement states
// and speeds from the keyboard and the phone stick, and what takes control away.
#include <gtest/gtest.h>

#include <cmath>

#include "support/MusicRig.h"
#include "PlayerLevel.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/input/KeyCode.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"

namespace playertest {
namespace {

// ------------------------------------------------------------------ falls, without physics

struct FallCase {
    const char* name;
    // Height at the moment the ground is left. It counts as the first candidate for the highest
    // point, so a path that never climbs above it, as in WalkOffAnEdge, still measures from here:
    // 11 - 1 = 10.
    float left;
    std::vector<float> path; // heights seen in the air, in order
    float landed;
    // Highest height seen minus the landing height, not the height of departure minus the landing
    // height.
    float expected;
};

class FallDistance : public ::testing::TestWithParam<FallCase> {};

// Follows the call order of a real fall: Leave once with the starting height, Track for each
// height seen in the air, then Distance with the landing height. The tracker is driven by hand, so
// no level or physics step is involved.
TEST_P(FallDistance, IsTheHeightFallen) {
    const FallCase& c = GetParam();
    FallTracker fall;
    fall.Leave(c.left, 0.f);
    for (float h : c.path) fall.Track(h);
    EXPECT_FLOAT_EQ(fall.Distance(c.landed), c.expected);
}

// Each row catches a different wrong way to measure. JumpOffALedge must use the peak of 12 and not
// the ledge at 11, so 12 - 1 = 11. WalkOffAnEdgeBelowZero stays negative throughout, so a peak
// that started at 0 would give 12 instead of 10. JumpOntoAHigherLedge counts only the drop after
// the peak, 3 - 2.5 = 0.5, and LandingAboveTheTop lands at its peak and gives 0.
INSTANTIATE_TEST_SUITE_P(Falls, FallDistance,
                         ::testing::Values(FallCase{"JumpFromTheGround", 1.f, {2.f, 6.f, 11.f, 8.f, 3.f}, 1.f, 10.f},
                                           FallCase{"JumpOffALedge", 11.f, {11.5f, 12.f, 11.f, 4.f}, 1.f, 11.f},
                                           FallCase{"WalkOffAnEdge", 11.f, {10.5f, 6.f, 2.f}, 1.f, 10.f},
                                           FallCase{"WalkOffAnEdgeBelowZero", -2.f, {-4.f, -8.f}, -12.f, 10.f},
                                           FallCase{"JumpOntoAHigherLedge", 1.f, {2.f, 3.f, 2.9f}, 2.5f, 0.5f},
                                           FallCase{"LandingAboveTheTop", 1.f, {1.5f, 2.f}, 2.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DamageCase {
    float distance;
    int damage;
};

// The expected numbers follow distance / 15 * 100 with the fraction dropped: 10 gives 66.7 and so
// 66. The safe height of 3 is inclusive and is a cut-off, not an offset: 3 costs nothing, while
// 3.3 costs the full 22. There is no cap at 100, so 20 gives 133.
TEST(FallDamage, FollowsTheSafeAndDeadlyHeights) {
    kv_FirstPersonController defaults;
    for (DamageCase c : {DamageCase{2.f, 0}, DamageCase{3.f, 0}, DamageCase{3.3f, 22}, DamageCase{10.f, 66},
                         DamageCase{15.f, 100}, DamageCase{20.f, 133}})
        EXPECT_EQ(defaults.FallDamageAmount(c.distance), c.damage) << c.distance;
}

struct SpeedCase {
    float value;
    int weight;
    float stored;
};

TEST(Speed, IsTheValueLessTheWeaponWeightWithinTwoAndTwelve) {
    kv_FirstPersonController controller;
    // The limits apply after the weight is taken off: 4.5 - 3 = 1.5 is raised to 2, 0 - 1 = -1 is
    // raised to 2, and 15 - 0 is cut to 12.
    for (SpeedCase c : {SpeedCase{4.5f, 1, 3.5f}, SpeedCase{4.5f, 3, 2.f}, SpeedCase{8.f, 0, 8.f}, SpeedCase{15.f, 0, 12.f},
                        SpeedCase{0.f, 1, 2.f}}) {
        // The weight has to be in place before SetSpeed, because the setter is what subtracts it;
        // the same controller serves all rows, so each row sets both.
        controller.WeaponWeight = c.weight;
        controller.SetSpeed(c.value);
        EXPECT_FLOAT_EQ(controller.speed(), c.stored) << c.value << " with weight " << c.weight;
    }
}

// ------------------------------------------------------------------ on the level

class Controller : public PlayerLevel {
protected:
    // Reads the damage from the player's property and not from the health component, so a test can
    // check the two against each other.
    int DamageTaken() const { return Property(PropertiesKeys::DamageTakenKey); }
    // Volume of the last landing sound, or -1 when none played.
    float LandingVolume() const {
        // A negative start value cannot be confused with a real volume, so a check such as greater
        // than 0.05 also proves that a sound was played.
        float volume = -1.f;
        // The recorded calls are walked to the end without stopping, so a later landing overwrites
        // an earlier one. Sounds other than the landing clip, and clips not played as one-shots,
        // are skipped.
        for (const auto& call : controller->audioSource->calls())
            if (call.kind == engine::AudioSource::CallKind::PlayOneShot && call.clip == "player_land") volume = call.volume;
        return volume;
    }
    // Drops the character from `height` above the floor and waits until it stands again.
    void Drop(float height) {
        PlaceAt({0.f, height, 0.f});
        RunSeconds(3.f);
        // A failed ASSERT inside a helper only leaves the helper. The calling test carries on, so
        // its later failures may merely be the result of this one.
        ASSERT_TRUE(controller->isGrounded());
    }
};

TEST_F(Controller, ADropWithinTheSafeHeightDoesNotHurt) {
    Spawn();
    WaitOutProtection();
    Drop(2.5f);
    EXPECT_EQ(DamageTaken(), 0);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    // A harmless landing is still heard; only the damage is held back by the safe height.
    EXPECT_GT(LandingVolume(), 0.05f);
}

TEST_F(Controller, AFallOfNoMoreThanFourTenthsOfASecondNeverHurts) {
    Spawn();
    WaitOutProtection();
    // Lowered so that the first drop is longer than the safe distance. Only the short time in the
    // air can then keep the damage at 0.
    controller->SafeFallDistance = 0.5f;
    Drop(1.2f); // about a unit, in a third of a second
    EXPECT_EQ(DamageTaken(), 0);
    // The counterpart to the short drop. With the default safe height of 3 this fall would cost
    // nothing, so damage here also proves that the lowered distance is in use.
    Drop(3.f); // over half a second
    EXPECT_GT(DamageTaken(), 0);
}

TEST_F(Controller, AHighFallPassesItsDamageToTheHealth) {
    Spawn();
    WaitOutProtection();
    Drop(10.f);
    // The tracked top outlives the landing, so the distance can be worked out afterwards from the
    // height at which the character now stands.
    const float fallen = controller->fall.PostGroundVerticalPos - player->transform()->position().y;
    EXPECT_NEAR(fallen, 9.8f, 0.15f); // the first step falls at the stick-to-ground speed before the fall is seen
    const int expected = controller->FallDamageAmount(fallen);
    // 9.8 / 15 * 100 = 65.3, which is cut to 65. This is stricter than the tolerance above: only
    // distances from 9.75 up to just under 9.9 give 65, so a change in how the first step falls
    // can break it.
    EXPECT_EQ(expected, 65);
    EXPECT_EQ(DamageTaken(), expected);
    EXPECT_FLOAT_EQ(health->health, 100.f - static_cast<float>(expected));
    // The volume grows with the fall as a share of the deadly distance, here about 9.8 / 15 =
    // 0.65.
    EXPECT_NEAR(LandingVolume(), fallen / controller->DeathFallDistance, 1e-3f);
}

TEST_F(Controller, AJumpPadLandingNeverHurtsAndMakesNoLandingSound) {
    Spawn();
    WaitOutProtection();
    // Spawning may already have made a landing sound, so the test compares with the earlier value
    // instead of expecting -1.
    const float before = LandingVolume();
    controller->PlatformJump(20.f); // about ten units up
    RunSeconds(3.f);
    ASSERT_TRUE(controller->isGrounded());
    EXPECT_EQ(DamageTaken(), 0);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    EXPECT_EQ(LandingVolume(), before);
    // The protection is used up by the landing. If it stayed set, the next ordinary fall would be
    // free as well.
    EXPECT_FALSE(controller->JumpInmune);
}

// States and speeds by input, with the weapons' weight 0.
struct MoveCase {
    const char* name;
    bool phone;
    // Fed to the joystick when phone is set and to the keyboard axes otherwise. The run key is
    // pressed only in the keyboard branch, so it has no effect in a phone row.
    float horizontal, vertical;
    bool runKey;
    bool quickDisengage;
    bool target; // auto-targeting reports a target, so the director goes to the combat camera
    PlayerState state;
    float speed;
};

class Moving : public Controller, public ::testing::WithParamInterface<MoveCase> {
protected:
    // Auto-targeting that always has the target.
    class TargetInView : public engine::Component, public IAutoTargeting {
    public:
        engine::Ref<engine::Transform> target;
        bool IsEnemyTargetAvailable(engine::Ref<engine::Transform>& lookAt) override {
            // The target is handed back through the reference parameter; the return value only
            // says that there is one.
            lookAt = target;
            return true;
        }
        // Answering false keeps the turning towards a target out of these cases. The Targets class
        // further down answers true and is used to test that turning.
        bool CanLookAtTarget() const override { return false; }
        bool UsesAutoTranslate() const override { return false; }
        glm::vec2 AutoTranslateInput() const override { return {}; }
    };
};

TEST_P(Moving, PicksTheStateAndSpeed) {
    const MoveCase& c = GetParam();
    // Has to be set before Spawn, which builds the level from it; the camera checks below need the
    // director.
    withDirector = true;
    Spawn();
    kv_GameData::Instance()->QuickDisengageUsingDPad = c.quickDisengage;
    engine::Application::isMobilePlatform() = c.phone;
    if (c.target) {
        auto* targeting = player->transform()->Find("Model")->gameObject()->AddComponent<TargetInView>();
        targeting->target = engine::CreateGameObject("Enemy")->transform();
        targeting->target->SetPosition({0.f, 1.f, 30.f});
        // Handed over directly, because the component is added after the character has already
        // spawned.
        controller->_autoTargetingCS = targeting;
    }
    if (c.phone) {
        stick->horizontal = c.horizontal;
        stick->vertical = c.vertical;
    } else {
        input->At(0).SetAxis("Horizontal", c.horizontal).SetAxis("Vertical", c.vertical);
        if (c.runKey) input->At(0).Press(engine::KeyCode::LeftShift);
    }
    const glm::vec3 start = player->transform()->position();
    RunSeconds(0.5f);
    // Names are compared instead of enum values so that a failure can be read. The std::string on
    // one side makes the comparison go by characters and not by pointer.
    EXPECT_EQ(PlayerStateName(controller->State()), std::string(PlayerStateName(c.state)));
    EXPECT_FLOAT_EQ(controller->speed(), c.speed);
    if (c.target) {
        // Running away with quick disengage leaves the combat camera.
        const bool disengaging = c.quickDisengage && c.state == PlayerState::Running;
        // Of the three rows with a target, only DesktopQuickDisengageRunsInCombat ends in the
        // action camera. The two rows that walk stay in the combat camera.
        EXPECT_EQ(director->state, disengaging ? CameraDirectorState::ActionCamera : CameraDirectorState::CombatCamera);
    }
    const glm::vec3 moved = player->transform()->position() - start;
    if (c.vertical > 0.f) {
        EXPECT_GT(moved.z, 0.5f) << "walks forward";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Input, Moving,
    ::testing::Values(MoveCase{"DesktopForwardWalks", false, 0.f, 1.f, false, true, false, PlayerState::Walking, 4.5f},
                      MoveCase{"DesktopRunKeyRuns", false, 0.f, 1.f, true, true, false, PlayerState::Running, 8.f},
                      MoveCase{"DesktopSlowRunKeyWalks", false, 0.f, 0.4f, true, false, false, PlayerState::Walking, 4.5f},
                      MoveCase{"DesktopRunInCombatWalks", false, 0.f, 1.f, true, false, true, PlayerState::Walking, 4.5f},
                      MoveCase{"DesktopQuickDisengageRunsInCombat", false, 0.f, 1.f, true, true, true, PlayerState::Running, 8.f},
                      MoveCase{"DesktopSidewaysStaysIdle", false, 1.f, 0.f, false, false, false, PlayerState::Idle, 4.5f},
                      MoveCase{"PhoneFarPushRuns", true, 0.f, 0.8f, false, false, false, PlayerState::Running, 8.f},
                      MoveCase{"PhoneShortPushWalks", true, 0.f, 0.7f, false, false, false, PlayerState::Walking, 4.5f},
                      MoveCase{"PhoneFarPushInCombatWalks", true, 0.f, 0.8f, false, false, true, PlayerState::Walking, 4.5f},
                      MoveCase{"PhoneQuickDisengageRunsSideways", true, 0.8f, 0.f, false, true, false, PlayerState::Running, 8.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, AHeavyWeaponSlowsTheCharacterToNoLessThanTwo) {
    Spawn();
    // The weight must be changed before the weapon event, since the event is what brings it to the
    // controller.
    kv_GameData::Instance()->AllWeapons[9].Weight = 3;
    kv_EventHandler::ChangeWeaponEvent(9);
    EXPECT_EQ(controller->WeaponWeight, 3);
    input->At(0).SetAxis("Vertical", 1.f);
    RunSeconds(0.3f);
    // 4.5 - 3 = 1.5 would be below the lower limit, so the setter stores 2.
    EXPECT_FLOAT_EQ(controller->speed(), 2.f);
}

// What stops the stick from moving the character.
struct HoldCase {
    const char* name;
    std::function<void(Controller&)> hold;
    std::function<void(Controller&)> release;
};

// The hold and release functions receive the running fixture, so a row can reach the spawned
// player's parts or simply raise a global event.
class Holding : public Controller, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Holding, TheStickMovesNothingUntilReleased) {
    Spawn();
    GetParam().hold(*this);
    // The axis stays pushed through the whole test. The movement after the release therefore comes
    // from the release alone and not from new input.
    input->At(0).SetAxis("Vertical", 1.f);
    const glm::vec3 start = player->transform()->position();
    RunSeconds(0.5f);
    EXPECT_NEAR(glm::length(player->transform()->position() - start), 0.f, 0.01f);
    GetParam().release(*this);
    RunSeconds(0.5f);
    EXPECT_GT(player->transform()->position().z - start.z, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Control, Holding,
    ::testing::Values(
        HoldCase{"CombatStance", [](Controller& t) { t.guns->IsMeleeAnimationBeingPlayed = true; },
                 [](Controller& t) { t.guns->IsMeleeAnimationBeingPlayed = false; }},
        HoldCase{"CutScene", [](Controller&) { kv_EventHandler::eventCutSceneStarted.Invoke(); },
                 [](Controller&) { kv_EventHandler::eventCutSceneSkipped.Invoke(); }},
        HoldCase{"Resting", [](Controller&) { RestingEvents::OnRestingStarted.Invoke(); },
                 [](Controller&) { RestingEvents::OnRestingCompleted.Invoke(); }},
        // The room menu reads the cursor once a frame.
        HoldCase{"UnlockedCursor",
                 [](Controller& t) {
                     engine::Cursor::visible() = true;
                     t.Frames(1);
                 },
                 [](Controller& t) {
                     engine::Cursor::visible() = false;
                     t.Frames(1);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, TheGameOverEndsControlForGood) {
    Spawn();
    kv_EventHandler::BrawlerGameover.Invoke();
    Frames(1);
    // A match start after the game over must not undo it, so the order of the two events is the
    // point of the test.
    kv_EventHandler::onMatchStart.Invoke(); // would give control back to anyone else
    input->At(0).SetAxis("Vertical", 1.f);
    const glm::vec3 start = player->transform()->position();
    RunSeconds(0.5f);
    EXPECT_FALSE(controller->isControllable);
    // The physics step before the frame takes control away again may still take one step.
    EXPECT_LE(glm::length(player->transform()->position() - start), controller->WalkSpeed * 0.02f + 0.01f);
}

TEST_F(Controller, ASecondSlideSoonAfterTheFirstIsRefused) {
    Spawn();
    input->At(0).SetAxis("Vertical", 1.f).Press(engine::KeyCode::LeftShift);
    RunSeconds(1.f);
    // Guards the precondition: the character must really be running, or the crouch below would not
    // test a slide.
    ASSERT_GT(controller->VelocityMagnitude, controller->WalkSpeed);
    PlayerTouchEvents::OnCrouch.Invoke();
    Frames(1);
    EXPECT_EQ(controller->State(), PlayerState::Sliding);
    EXPECT_TRUE(hud->crouched);
    RunSeconds(0.8f); // the slide ends and the character stands up
    EXPECT_FALSE(controller->Crounching);
    RunSeconds(0.3f);
    PlayerTouchEvents::OnCrouch.Invoke(); // within 1.2 x the slide time of its end
    Frames(1);
    // The refusal concerns only the slide; the press still makes the character crouch.
    EXPECT_EQ(controller->State(), PlayerState::Crouching);
    // The event toggles, so this press stands the character up again. The first slide was over
    // within about 0.8 s, which puts the refusal window at 0.96 s at most, and the next press
    // comes more than 1.3 s after its end.
    PlayerTouchEvents::OnCrouch.Invoke();
    RunSeconds(1.f);
    PlayerTouchEvents::OnCrouch.Invoke();
    Frames(1);
    EXPECT_EQ(controller->State(), PlayerState::Sliding);
}

TEST_F(Controller, HearsTheTouchButtonsOnceHoweverOftenEnabled) {
    Spawn();
    for (int i = 0; i < 2; ++i) {
        controller->SetEnabled(false);
        controller->SetEnabled(true);
    }
    PlayerTouchEvents::OnCrouch.Invoke();
    // Because each call toggles the crouch, a press handled twice would leave this false.
    EXPECT_TRUE(controller->Crounching);
    controller->SetEnabled(false);
    PlayerTouchEvents::OnCrouch.Invoke();
    // Still true from the press before: a disabled controller that heard this one would have stood
    // up.
    EXPECT_TRUE(controller->Crounching);
}

TEST_F(Controller, TheDirectorGetsThePlayerAndTheBreakingWeaponsSound) {
    withDirector = true;
    Spawn();
    EXPECT_EQ(director->player, player->transform());
    kv_EventHandler::OnCurrentWeaponDurabilityFinished.Invoke(engine::AudioClip{"club_break", 0.8f});
    EXPECT_EQ(controller->audioSource->clip.name, "club_break");
    EXPECT_TRUE(controller->audioSource->isPlaying());
}

TEST_F(Controller, RunningZoomsTheCameraOutOncePerChange) {
    withDirector = true;
    Spawn();
    input->At(0).SetAxis("Vertical", 1.f).Press(engine::KeyCode::LeftShift);
    input->At(30).SetAxis("Vertical", 0.f).Release(engine::KeyCode::LeftShift);
    RunSeconds(1.2f);
    // The exact list matters. Running lasts many frames, so a zoom requested every frame would add
    // more entries than one per change.
    EXPECT_EQ(director->zooms, std::vector<bool>({true, false}));
}

TEST_F(Controller, AJumpPadThrowsThePlayerUpAndLandsItSoftly) {
    Spawn(R"({"name": "Pad", "transform": {"position": [0, 0.1, 3]},
              "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 0.2, 2]},
                             {"type": "kv_JumpPlatform", "JumpForce": 18, "JumpSound": {"name": "pad", "length": 0.5}}]})");
    WaitOutProtection();
    input->At(0).SetAxis("Vertical", 1.f);
    input->At(150).SetAxis("Vertical", 0.f); // far enough not to land on the pad again
    float highest = 0.f;
    for (int i = 0; i < 200; ++i) {
        Frames(1);
        // The height is sampled after every frame because the peak falls somewhere in the middle
        // of the run and is gone by the end.
        highest = std::max(highest, FeetHeight());
    }
    EXPECT_GT(highest, 6.f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_EQ(DamageTaken(), 0);
    EXPECT_FALSE(controller->JumpInmune);
    auto* pad = engine::GameObject::Find("Pad")->GetComponent<engine::AudioSource>();
    // The level text gives the pad no AudioSource, so finding one shows that it was added when the
    // pad was set up or used.
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->calls().at(0).clip, "pad");
}

// Puts a floating joystick into the level a moment after the player spawned.
class LateStick : public engine::Component {
public:
    void Update() override {
        // The counter keeps rising past 10, so the equality holds once and only one stick is
        // added.
        if (++frames == 10) gameObject()->AddComponent<TestStick>();
    }
    int frames = 0;
};

TEST_F(Controller, WithoutAFloatingJoystickItLooksAgainOnce) {
    struct Case {
        bool stickLater;
        bool error;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        // Each case builds and tears down its own level. The framework's own SetUp and TearDown
        // still surround the loop, so both functions must tolerate being called twice in a row.
        SetUp();
        withStick = false;
        Spawn("", [&](PlayerLevel& level) {
            if (c.stickLater) level.stand->AddComponent<LateStick>();
        });
        // The warning is expected in both cases, as the stick is missing at first either way; only
        // the second look decides whether an error follows. No frames are run here after Spawn, so
        // that look has to happen within it.
        EXPECT_TRUE(engine::Debug::CapturedContains("[WARNING] :Floating Joystick is Null on Respawn : Invoke Started for ReInit",
                                                    engine::LogType::Warning, false));
        EXPECT_EQ(engine::Debug::CapturedContains("Floating Joystick Not Initialized on Invoke Reinit : Movement will be restricted",
                                                  engine::LogType::Error, false),
                  c.error);
        EXPECT_EQ(static_cast<bool>(controller->floatingJoystick), c.stickLater);
        TearDown();
    }
}

// A target in view: the combat camera, the combat music and the first-encounter tutorial once.
class Targets : public engine::Component, public IAutoTargeting, public ITutorialProgress {
public:
    engine::Ref<engine::Transform> target;
    int step = 0;
    bool IsEnemyTargetAvailable(engine::Ref<engine::Transform>& lookAt) override {
        lookAt = target;
        // Clearing the target is enough to end the encounter: the reference is still written, but
        // as empty, and the answer becomes false.
        return static_cast<bool>(target);
    }
    bool CanLookAtTarget() const override { return true; }
    bool UsesAutoTranslate() const override { return false; }
    glm::vec2 AutoTranslateInput() const override { return {}; }
    int CurrentStepIndex() const override { return step; }
};

TEST_F(Controller, ATargetSwitchesToTheCombatCameraAndTurnsTheCharacterToIt) {
    // The hook answers false only while the player spawns and is swapped right afterwards.
    MatchHooks::IsTutorialComplete() = [] { return false; };
    withDirector = true;
    Spawn();
    MatchHooks::IsTutorialComplete() = [] { return true; };
    int tutorialSteps = 0;
    kv_EventHandler::ShowNextTutorial.Add({stand, [&] { ++tutorialSteps; }});
    auto* targets = player->transform()->Find("Model")->gameObject()->AddComponent<Targets>();
    controller->_autoTargetingCS = targets;
    targets->target = engine::CreateGameObject("Enemy")->transform();
    targets->target->SetPosition({10.f, 1.f, 0.f}); // to the right
    const testsupport::MusicRig music = testsupport::MakeMusicRig();
    music.manager->CombatEndedTime = -100.f; // no fight ended just before
    // Two rounds separate what happens on each entry into combat, the camera and the music, from
    // what happens once, the tutorial step.
    for (int round = 0; round < 2; ++round) {
        const float before = engine::Time::time();
        RunSeconds(1.f);
        EXPECT_EQ(director->state, CameraDirectorState::CombatCamera);
        EXPECT_TRUE(music.music->isPlaying() && music.music->clip == music.manager->Engaged) << round;
        EXPECT_GE(music.manager->CombatStartedTime, before) << "each entry into combat starts the music";
        // Stopped by hand so that the next round cannot pass on music left over from this one.
        music.music->Stop();
        // The enemy stands at 10 on the x axis and 0 on z, and a yaw of 0 looks along z, so facing
        // it means a quarter turn to 90 degrees.
        EXPECT_NEAR(player->transform()->eulerAngles().y, 90.f, 1.f) << "faces the target";
        targets->target.reset();
        Frames(1);
        EXPECT_EQ(director->state, CameraDirectorState::ActionCamera);
        targets->target = engine::GameObject::Find("Enemy")->transform();
    }
    EXPECT_EQ(tutorialSteps, 1) << "the first encounter is shown once";
}

TEST_F(Controller, TheWeaponSwitchTutorialStepIsReportedOnce) {
    MatchHooks::IsTutorialComplete() = [] { return false; };
    Spawn();
    MatchHooks::IsTutorialComplete() = [] { return true; };
    // No reference is passed to the controller, so the progress component has to be found in the
    // level.
    auto* tutorial = stand->AddComponent<Targets>();
    int done = 0, next = 0;
    kv_EventHandler::OnTutorialTaskComplete.Add({stand, [&] { ++done; }});
    kv_EventHandler::ShowNextTutorial.Add({stand, [&] { ++next; }});
    tutorial->step = 6;
    kv_EventHandler::ChangeWeaponEvent(8);
    EXPECT_EQ(done, 0);
    // Only now does the step match. The first change reports it and the second, at the same step,
    // must add nothing, so both counters stay at 1.
    tutorial->step = kv_FirstPersonController::WeaponSwitchTutorialStep;
    kv_EventHandler::ChangeWeaponEvent(5);
    kv_EventHandler::ChangeWeaponEvent(8);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(next, 1);
}

} // namespace
} // namespace playertest
