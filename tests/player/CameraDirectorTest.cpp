// The camera director: states and the live camera, fades back from the resting and cut-scene
// cameras, scripted camera moves, shakes, the running zoom, touch look and the final-blow
// slow motion on real time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "TouchTestSupport.h"
#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/media/CameraBrain.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "player/CineCameraController.h"
#include "player/TouchPad.h"
#include "player/kv_FirstPersonController.h"

namespace cameratest {
namespace {

using engine::Json;
using State = eCameraState;

// Stands in for the overlay. It counts the requests and does not finish a fade by itself: a test
// invokes done to say that the fade-out has ended.
class TestFade : public engine::Component, public IScreenFade {
public:
    int fadeIns = 0, fadeOuts = 0;
    Velqo::Framework::Events::Multicast<> done;
    void TriggerFadeIn() override { ++fadeIns; }
    void TriggerFadeOut() override { ++fadeOuts; }
    Velqo::Framework::Events::Multicast<>& FadeOutCompleted() override { return done; }
};

// Lets a test decide when a scripted camera move is over, by invoking completed.
class TestCameraAnimation : public engine::Component, public ICameraAnimationReporter {
public:
    Velqo::Framework::Events::Multicast<> completed;
    Velqo::Framework::Events::Multicast<>& CameraAnimationCompleted() override { return completed; }
};

std::shared_ptr<engine::AnimatorController> Controller(const Json& j) {
    engine::DecodeContext ctx;
    ctx.where = "rig.json";
    auto c = engine::AnimatorController::FromJson(j, ctx);
    // Decoding collects its errors instead of stopping, so each one becomes a test failure here. A
    // bad rig would otherwise show up later as a camera that does not switch.
    for (const auto& e : ctx.errors) ADD_FAILURE() << e;
    return c;
}

// The rig's state machine: one state per camera state, entered from anywhere by "CameraState".
Json RigController() {
    // The position in this list is the number the transition compares with CameraState, so the
    // order must follow eCameraState. The names are matched again by the instructions in SetUp.
    const char* names[] = {"Action", "Combat", "SlowMotion", "Resting", "Cutscene"};
    Json states = Json::array(), any = Json::array();
    for (int i = 0; i < 5; ++i) {
        states.push_back(Json{{"name", names[i]}});
        // The condition stays true for as long as the state lasts. Without canTransitionToSelf set
        // to false the machine could enter the same state again and again.
        any.push_back(Json{{"to", names[i]},
                           {"conditions", Json::array({Json{{"parameter", "CameraState"}, {"equals", i}}})},
                           {"canTransitionToSelf", false}});
    }
    return Json{{"parameters", Json::array({Json{{"name", "CameraState"}, {"type", "Int"}}})},
                {"layers", Json::array({Json{{"name", "Base"}, {"states", states}, {"anyState", any}}})}};
}

// Has the two triggers but no transition that uses them, so a trigger stays set and a test can
// read it back with GetBool.
Json CutsceneController() {
    return Json{{"parameters", Json::array({Json{{"name", "MajorEntry"}, {"type", "Trigger"}},
                                            Json{{"name", "RestingCamp"}, {"type", "Trigger"}}})},
                {"layers", Json::array({Json{{"name", "Base"}, {"states", Json::array({Json{{"name", "Idle"}}})}}})}};
}

class CameraRig : public ::testing::Test {
protected:
    // Several tests call this again inside a loop to get a new rig for each case. It must
    // therefore restore everything a case can change, statics included, and fill in all the
    // pointers again.
    void SetUp() override {
        engine::Engine::Reset();
        touchtest::PrepareScreen();
        engine::Debug::ClearCapture();
        // Static, so it outlives the director. It is set before the new director is created,
        // because Start looks at the state left behind.
        CineCameraController::CameraState = State::ActionCamera;
        CineCameraController::DeveloperShakeKeys = false;
        engine::Time::SetTimeScale(1.f);
        engine::Time::SetFixedDeltaTime(0.02f);
        auto& e = engine::Engine::Get();
        e.CreateScene("Level", 0);
        script = std::make_shared<engine::ScriptedInputSource>();
        engine::Input::SetSource(script);

        e.BeginBuild();
        rig = e.CreateGameObject("Rig");
        rig->AddComponent<engine::Animator>()->SetController(Controller(RigController()));
        engine::GameObject* states = Child("States", rig);
        auto* selector = states->AddComponent<engine::StateDrivenCamera>();
        // Switching goes through several parts: the director sets CameraState, the animator on the
        // rig changes state, this selector looks the state's name up in its instructions, and the
        // brain reports the chosen camera as live.
        selector->m_AnimatedTarget = engine::Ref<engine::Animator>(rig->GetComponent<engine::Animator>());
        action = Child("ActionCam", states)->AddComponent<engine::FreeLookCamera>();
        // The resting value for the running zoom, which widens the view to 80 and has to come back
        // to 50.
        action->m_Lens.FieldOfView = 50.f;
        combat = Child("CombatCam", states)->AddComponent<engine::FreeLookCamera>();
        resting = Child("RestingCam", states)->AddComponent<engine::VirtualCamera>();
        slow = Child("SlowCam", states)->AddComponent<engine::VirtualCamera>();
        engine::GameObject* cutsceneObject = Child("CutsceneCam", states);
        cutscene = cutsceneObject->AddComponent<engine::VirtualCamera>();
        cutsceneAnimator = cutsceneObject->AddComponent<engine::Animator>();
        cutsceneAnimator->SetController(Controller(CutsceneController()));
        cameraAnimation = cutsceneObject->AddComponent<TestCameraAnimation>();
        selector->m_Instructions = {{"Action", action}, {"Combat", combat}, {"SlowMotion", slow}, {"Resting", resting},
                                    {"Cutscene", cutscene}};
        group = Child("Group", rig)->AddComponent<engine::TargetGroup>();
        impulse = rig->AddComponent<engine::ImpulseSource>();
        director = rig->AddComponent<CineCameraController>();
        director->ActionCamera = action;
        director->CombatCamera = combat;
        director->RestingCamera = resting;
        director->SlowMotionCamera = slow;
        director->CutsceneCamera = cutscene;
        director->ImpulseSource = impulse;
        brain = e.CreateGameObject("MainCamera")->AddComponent<engine::CameraBrain>();
        fade = e.CreateGameObject("Fade")->AddComponent<TestFade>();
        e.EndBuild();
        // One frame lets the brain pick its first live camera, so tests start from a settled rig.
        Step();
    }
    // Time scale and fixed step are static, and a test that ends in slow motion would slow down
    // the tests after it.
    void TearDown() override {
        engine::Engine::Reset();
        engine::Time::SetTimeScale(1.f);
        engine::Time::SetFixedDeltaTime(0.02f);
    }
    static engine::GameObject* Child(const std::string& name, engine::GameObject* parent) {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
        go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    // A player whose controller announces itself to the director when it is created.
    kv_FirstPersonController* MakePlayer(float yaw = 0.f) {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject("Player");
        go->transform()->SetPosition({10.f, 0.f, 5.f});
        go->transform()->SetEulerAngles({0.f, yaw, 0.f});
        auto* controller = go->AddComponent<kv_FirstPersonController>();
        // Starts out controllable, so a test can see the director take control away and give it
        // back.
        controller->isControllable = true;
        return controller;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    // Counts real seconds whatever the time scale is, which is what the zoom and slow-motion tests
    // depend on.
    void Run(float realSeconds) { engine::Engine::Get().Run(realSeconds, 1.f / 60.f); }
    std::string LiveCamera() const {
        const engine::VirtualCameraBase* live = brain->LiveCamera();
        return live ? live->gameObject()->name : "";
    }

    std::shared_ptr<engine::ScriptedInputSource> script;
    // The engine holds these objects and the fixture just points at them. After a reset or
    // DestroyImmediate a pointer is stale until SetUp runs again.
    engine::GameObject* rig = nullptr;
    engine::FreeLookCamera *action = nullptr, *combat = nullptr;
    engine::VirtualCamera *resting = nullptr, *slow = nullptr, *cutscene = nullptr;
    engine::Animator* cutsceneAnimator = nullptr;
    TestCameraAnimation* cameraAnimation = nullptr;
    engine::TargetGroup* group = nullptr;
    engine::ImpulseSource* impulse = nullptr;
    CineCameraController* director = nullptr;
    engine::CameraBrain* brain = nullptr;
    TestFade* fade = nullptr;
};

// ---------------------------------------------------------------- states

TEST_F(CameraRig, EachStateMakesItsCameraLive) {
    EXPECT_EQ(LiveCamera(), "ActionCam");
    EXPECT_TRUE(director->CanRotateCamera);
    struct Case {
        State state;
        const char* camera;
    };
    // The rig starts in ActionCamera and a change to the current state is refused, so the list
    // begins with CombatCamera and no state follows itself.
    for (const Case c : {Case{State::CombatCamera, "CombatCam"}, Case{State::ActionCamera, "ActionCam"},
                         Case{State::RestingCamera, "RestingCam"}, Case{State::CutsceneCamera, "CutsceneCam"}}) {
        director->ChangeCameraState(c.state);
        // The state value changes within the call, but the animator, the selector and the brain
        // need a frame before the camera is live.
        Step();
        EXPECT_EQ(CineCameraController::CameraState, c.state);
        EXPECT_EQ(director->DirectorState(), c.state);
        EXPECT_EQ(LiveCamera(), c.camera);
    }
}

TEST_F(CameraRig, ChangesAreRefusedWhileBlockedAndForTheCurrentState) {
    director->BlockCameraSwitch = true;
    director->ChangeCameraState(State::CombatCamera);
    Step();
    EXPECT_EQ(CineCameraController::CameraState, State::ActionCamera);
    EXPECT_EQ(LiveCamera(), "ActionCam");
    director->BlockCameraSwitch = false;
    // Asks for the state already in force. It is ignored, so no fade is started.
    director->ChangeCameraState(State::ActionCamera);
    EXPECT_EQ(fade->fadeIns, 0);
}

TEST_F(CameraRig, LeavingTheRestingCameraFadesAndGivesControlBack) {
    kv_FirstPersonController* player = MakePlayer();
    int completions = 0;
    director->OnFadeComplete.Add({rig, [&] { ++completions; }});
    director->ChangeCameraState(State::RestingCamera);
    // Control and camera rotation are taken away within the call, before a frame has run.
    EXPECT_FALSE(player->isControllable);
    EXPECT_FALSE(director->CanRotateCamera);
    // Both axes are moved off 0.5 so that the recentring later in the test can be seen.
    action->m_YAxis.Value = 0.9f;
    combat->m_YAxis.Value = 0.1f;

    director->ChangeCameraState(State::ActionCamera);
    EXPECT_EQ(fade->fadeIns, 1);
    // The steps after the fade-in are timed. The axes are untouched at 1.15 s, recentred by 1.25 s
    // while the overlay still covers the picture, and the fade-out is asked for by 1.35 s.
    Run(1.15f);
    EXPECT_FLOAT_EQ(action->m_YAxis.Value, 0.9f);
    Run(0.1f);
    EXPECT_FLOAT_EQ(action->m_YAxis.Value, 0.5f);
    EXPECT_FLOAT_EQ(combat->m_YAxis.Value, 0.5f);
    EXPECT_EQ(fade->fadeOuts, 0);
    Run(0.1f);
    EXPECT_EQ(fade->fadeOuts, 1);
    EXPECT_FALSE(player->isControllable) << "until the overlay has faded out";
    // The end of the fade-out is what returns control, not the clock.
    fade->done.Invoke();
    EXPECT_TRUE(player->isControllable);
    EXPECT_TRUE(director->CanRotateCamera);
    EXPECT_EQ(completions, 1);
    // A second signal must not count again; otherwise a later fade of some other origin would hand
    // out control.
    fade->done.Invoke();
    EXPECT_EQ(completions, 1) << "heard once";
}

TEST_F(CameraRig, ACutSceneFromTheCombatCameraRestoresTheCombatAxesOnBothCameras) {
    director->ChangeCameraState(State::CombatCamera);
    // These combat values are the ones expected on both cameras afterwards. The action camera's
    // own -100 is given up, so the view does not jump when play goes on in the other camera.
    combat->m_XAxis.Value = 35.f;
    combat->m_YAxis.Value = 0.8f;
    action->m_XAxis.Value = -100.f;
    director->ChangeCameraState(State::CutsceneCamera);
    // Overwrites the yaw while the cut scene runs, so the values can come back only from what the
    // director stored on entry.
    combat->m_XAxis.Value = action->m_XAxis.Value = 0.f;
    director->ChangeCameraState(State::ActionCamera);
    // Past the point, by 1.25 s after the fade-in, at which the axes are written.
    Run(1.3f);
    for (const engine::FreeLookCamera* cam : {action, combat}) {
        EXPECT_FLOAT_EQ(cam->m_XAxis.Value, 35.f);
        EXPECT_FLOAT_EQ(cam->m_YAxis.Value, 0.8f);
    }
}

TEST_F(CameraRig, WithoutAFadeOverlayControlStillComesBack) {
    engine::Engine::Get().DestroyImmediate(fade->gameObject());
    // Drops the reference to the destroyed overlay. With nobody to report the end of a fade-out,
    // the director has to return control by itself, and 1.4 s is enough for that.
    director->FadeEffect = {};
    kv_FirstPersonController* player = MakePlayer();
    director->ChangeCameraState(State::CutsceneCamera);
    director->ChangeCameraState(State::ActionCamera);
    Run(1.4f);
    EXPECT_TRUE(player->isControllable);
    EXPECT_TRUE(director->CanRotateCamera);
}

TEST_F(CameraRig, AScriptedMoveEndsInTheActionCameraOnceItReportsCompletion) {
    struct Case {
        void (CineCameraController::*start)();
        const char* trigger;
    };
    for (const Case c : {Case{&CineCameraController::SetCameraForMajorEntry, "MajorEntry"},
                         Case{&CineCameraController::SetCameraForRestingCamp, "RestingCamp"}}) {
        // Each case needs a director in its first state and a fade counter at zero.
        SetUp();
        director->ChangeCameraState(State::CutsceneCamera);
        director->BlockCameraSwitch = true; // as the boss entry and the tutorial do
        (director->*c.start)();
        // The cut-scene animator has no transition for the trigger, so it is still set when read
        // here.
        EXPECT_TRUE(cutsceneAnimator->GetBool(c.trigger)) << c.trigger;
        director->ChangeCameraState(State::CombatCamera);
        EXPECT_EQ(CineCameraController::CameraState, State::CutsceneCamera) << "blocked";

        // The report lifts the block first set by the caller and then moves to the action camera
        // through one fade. If the block stayed, the change of state would be refused.
        cameraAnimation->completed.Invoke();
        EXPECT_FALSE(director->BlockCameraSwitch);
        EXPECT_EQ(CineCameraController::CameraState, State::ActionCamera);
        EXPECT_EQ(fade->fadeIns, 1);
        // Moves on to the combat camera so that a second report could be noticed: a listener still
        // attached would pull the state back to ActionCamera.
        director->ChangeCameraState(State::CombatCamera);
        cameraAnimation->completed.Invoke();
        EXPECT_EQ(CineCameraController::CameraState, State::CombatCamera) << c.trigger << ": heard once";
    }
}

TEST_F(CameraRig, AStateLeftFromTheLastLevelIsKept) {
    struct Case {
        State left;
        int fadeIns;
    };
    for (const Case c : {Case{State::ActionCamera, 0}, Case{State::CombatCamera, 0}, Case{State::RestingCamera, 1}}) {
        SetUp();
        CineCameraController::CameraState = c.left;
        // Start is called by hand on the existing director to play the beginning of a level. From
        // each of the three states it ends in ActionCamera, and leaving RestingCamera costs one
        // fade-in.
        director->Start(); // the next level's director
        EXPECT_EQ(CineCameraController::CameraState, State::ActionCamera);
        EXPECT_EQ(fade->fadeIns, c.fadeIns);
    }
}

TEST_F(CameraRig, OffPhonesTheMouseTurnsBothCameras) {
    for (const bool phone : {true, false}) {
        SetUp();
        engine::Application::isMobilePlatform() = phone;
        // The platform is read in Start, so Start has to run again after the flag has changed.
        director->Start();
        for (const engine::FreeLookCamera* cam : {action, combat}) {
            EXPECT_EQ(cam->m_XAxis.m_InputAxisName, phone ? "" : "Mouse X");
            EXPECT_EQ(cam->m_YAxis.m_InputAxisName, phone ? "" : "Mouse Y");
        }
    }
}

// ---------------------------------------------------------------- player and targets

TEST_F(CameraRig, ThePlayerIsFollowedFramedAndStartsWithTheCameraBehindIt) {
    // No frame is stepped in this test before the checks: the hook-up happens while the controller
    // is being created.
    kv_FirstPersonController* player = MakePlayer(90.f);
    engine::Transform* body = player->transform();
    for (const engine::VirtualCameraBase* cam : {static_cast<engine::VirtualCameraBase*>(action),
                                                 static_cast<engine::VirtualCameraBase*>(combat),
                                                 static_cast<engine::VirtualCameraBase*>(resting)}) {
        EXPECT_EQ(cam->Follow.get(), body);
        EXPECT_EQ(cam->LookAt.get(), body);
    }
    ASSERT_FALSE(group->m_Targets.empty());
    EXPECT_EQ(group->m_Targets[0].target.get(), body);
    // The orbit takes over the player's yaw of 90 degrees. The player then faces +x, and the
    // camera sits at the same z with a smaller x.
    EXPECT_NEAR(action->m_XAxis.Value, 90.f, 1e-3f);
    // Facing +x, so behind is towards -x.
    EXPECT_LT(action->State().position.x, body->position().x);
    EXPECT_NEAR(action->State().position.z, body->position().z, 1e-3f);

    engine::Transform* enemy = Child("Enemy", rig)->transform();
    director->SetEnemyTarget(enemy);
    ASSERT_EQ(group->m_Targets.size(), 2u);
    EXPECT_EQ(group->m_Targets[1].target.get(), enemy);
    // Passing null empties the enemy's slot but leaves it in the list, so index 1 can still be
    // read.
    director->SetEnemyTarget(nullptr);
    EXPECT_EQ(group->m_Targets[1].target.get(), nullptr);
}

TEST_F(CameraRig, TheCheckpointYawTurnsBothFreeLookCameras) {
    // The match code reaches the director through this interface. Both cameras get the yaw, so a
    // switch between them keeps the heading.
    IMatchCameraRig* rigHook = FindImplementation<IMatchCameraRig>();
    ASSERT_EQ(rigHook, director);
    rigHook->SetFreeLookYaw(135.f);
    EXPECT_FLOAT_EQ(action->m_XAxis.Value, 135.f);
    EXPECT_FLOAT_EQ(combat->m_XAxis.Value, 135.f);
}

// ---------------------------------------------------------------- shakes

TEST_F(CameraRig, AShakeUsesItsRowAndAMissingRowShakesNothing) {
    // Two rows name the same event. The search stops at the first, so the gains are 2 and 3 and
    // not 9. The third number of the envelope is the decay time.
    director->m_CameraShakeProperties = {{CameraShakeEvent::DamageTaken, 2.f, 3.f, {0.1f, 0.2f, 0.3f}},
                                         {CameraShakeEvent::DamageTaken, 9.f, 9.f, {}}};
    CineCameraController::TriggerPlayerCameraShakeEvent(CameraShakeEvent::DamageTaken);
    ASSERT_EQ(impulse->impulses().size(), 1u);
    const engine::ImpulseDefinition& d = impulse->impulses()[0].definition;
    EXPECT_FLOAT_EQ(d.m_AmplitudeGain, 2.f) << "the first matching row";
    EXPECT_FLOAT_EQ(d.m_FrequencyGain, 3.f);
    EXPECT_FLOAT_EQ(d.m_TimeEnvelope.m_DecayTime, 0.3f);

    CineCameraController::TriggerPlayerCameraShakeEvent(CameraShakeEvent::Explosion);
    // An event without a row still sends an impulse, but with zero amplitude and zero length. Code
    // that counts impulses will see it although nothing shakes.
    ASSERT_EQ(impulse->impulses().size(), 2u);
    EXPECT_EQ(impulse->impulses()[1].definition.m_AmplitudeGain, 0.f);
    EXPECT_EQ(impulse->impulses()[1].definition.m_TimeEnvelope.Duration(), 0.f);

    director->SetEnabled(false);
    director->Shake(CameraShakeKind::DamageTaken);
    EXPECT_EQ(impulse->impulses().size(), 2u) << "a switched-off director hears no shakes";
}

TEST_F(CameraRig, NumberKeysShakeOnlyForADeveloper) {
    using engine::KeyCode;
    for (const bool developer : {false, true}) {
        SetUp();
        CineCameraController::DeveloperShakeKeys = developer;
        // The script presses one key on each of two frames, and two steps play both. For a
        // developer each key gives one impulse.
        script->At(0).Press(KeyCode::Alpha1);
        script->At(1).Release(KeyCode::Alpha1).Press(KeyCode::Alpha4);
        Step(2);
        EXPECT_EQ(impulse->impulses().size(), developer ? 2u : 0u);
    }
    // The last pass leaves the static flag on, so it is switched off for the tests that follow.
    CineCameraController::DeveloperShakeKeys = false;
}

// ---------------------------------------------------------------- running

TEST_F(CameraRig, RunningSlowsTheActionCameraAndZoomsOutOnRealTime) {
    action->m_XAxis.m_MaxSpeed = 300.f;
    action->m_YAxis.m_MaxSpeed = 2.f;
    // Start takes the current speeds as the default, so they have to be set first. Running uses
    // 0.8 of them: 300 becomes 240 and 2 becomes 1.6.
    director->Start();
    director->SetCameraSpeedToRunning();
    EXPECT_FLOAT_EQ(action->m_XAxis.m_MaxSpeed, 240.f);
    EXPECT_FLOAT_EQ(action->m_YAxis.m_MaxSpeed, 1.6f);
    director->SetCameraSpeedToDefault();
    EXPECT_FLOAT_EQ(action->m_XAxis.m_MaxSpeed, 300.f);

    engine::Time::SetTimeScale(0.2f);
    director->TriggerZoomWhileRunning(true);
    // At a time scale of 0.2 these 0.25 s are 0.05 s of game time. A view already past 55 shows
    // that the zoom follows real time.
    Run(0.25f);
    EXPECT_GT(action->m_Lens.FieldOfView, 55.f);
    EXPECT_LT(action->m_Lens.FieldOfView, 75.f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(action->m_Lens.FieldOfView, 80.f);

    director->TriggerZoomWhileRunning(true);
    Run(0.2f);
    // Turns round while the first zoom is still going. Two zooms running together would both write
    // the field of view, and it would not settle at 50.
    director->TriggerZoomWhileRunning(false); // replaces the one still running
    Run(0.6f);
    EXPECT_FLOAT_EQ(action->m_Lens.FieldOfView, 50.f);
}

TEST_F(CameraRig, TouchDraggingTurnsBothCamerasUntilTheGameIsOver) {
    engine::Engine::Get().CreateGameObject("Dispatcher")->AddComponent<kv_UpdateManager>();
    engine::Engine::Get().CreateGameObject("Pad")->AddComponent<kv_TouchPad>();
    action->m_XAxis.Value = combat->m_XAxis.Value = 0.f;
    action->m_YAxis.Value = combat->m_YAxis.Value = 0.5f;
    script->At(0).TouchDown(1, {500, 250});
    script->At(1).TouchMove(1, {560, 230}); // 60 across, 20 down
    Step(3); // the director may read the pad a frame late
    for (const engine::FreeLookCamera* cam : {action, combat}) {
        // 60 pixels times 12, scaled by a frame of 1/60 s, give 12 degrees. The vertical axis has
        // a further factor of 0.01, so 20 pixels add 0.04 and 0.5 becomes 0.54.
        EXPECT_NEAR(cam->m_XAxis.Value, 60.f * 12.f / 60.f, 1e-3f);
        EXPECT_NEAR(cam->m_YAxis.Value, 0.5f + 20.f * 12.f / 60.f * 0.01f, 1e-4f);
    }
    kv_EventHandler::BrawlerGameover.Invoke();
    EXPECT_FALSE(director->CanRotateCamera);
    script->At(0).TouchMove(1, {620, 230});
    Step(2);
    // Another 60 pixels would have brought the yaw to 24. It stays at 12 because rotation is off
    // after the game over.
    EXPECT_NEAR(action->m_XAxis.Value, 12.f, 1e-3f);
}

// ---------------------------------------------------------------- slow motion

struct SpeedAt {
    // Counted from the blow, not from the sample before it.
    float realSeconds;
    float timeScale;
    // Zero where the speed should be flat, and wider on the ramps, where one frame more or less
    // changes the value.
    float tolerance;
};

TEST_F(CameraRig, TheFinalBlowSlowsDownHoldsAndRegainsOnRealTime) {
    struct Case {
        float delay;
        std::vector<SpeedAt> speeds;
    };
    // The delay covers the whole effect, ramps included: a delay of 2 is back at full speed by
    // 2.15 s and a delay of 5 by 5.15 s. A delay of 0.5 gives the same timing as 2 because of the
    // shortest hold.
    const std::vector<Case> cases = {
        {2.f, {{0.25f, 0.63f, 0.05f}, {0.6f, 0.2f, 0.f}, {1.45f, 0.2f, 0.f}, {1.8f, 0.63f, 0.06f}, {2.15f, 1.f, 0.f}}},
        {5.f, {{0.6f, 0.2f, 0.f}, {4.45f, 0.2f, 0.f}, {5.15f, 1.f, 0.f}}},
        {0.5f, {{1.45f, 0.2f, 0.f}, {2.15f, 1.f, 0.f}}}, // the hold never drops below 1 s
    };
    for (const Case& c : cases) {
        SetUp();
        CineCameraController::SlowMotionEffectEventDelegate.Invoke(c.delay);
        EXPECT_TRUE(director->BlockCameraSwitch);
        float now = 0.f;
        for (const SpeedAt& s : c.speeds) {
            // Runs just the part not yet covered, since the sample times are counted from the
            // blow.
            Run(s.realSeconds - now);
            now = s.realSeconds;
            EXPECT_NEAR(engine::Time::timeScale(), s.timeScale, s.tolerance + 1e-5f) << c.delay << " at " << now;
            // The fixed step shrinks with the time scale, to 0.004 s at 0.2. Physics then keeps
            // the same number of steps per real second and does not turn jerky in slow motion.
            EXPECT_NEAR(engine::Time::fixedDeltaTime(), engine::Time::timeScale() * 0.02f, 1e-6f) << now;
        }
        EXPECT_FALSE(director->BlockCameraSwitch);
        EXPECT_FALSE(director->IsSlowMotionRunning());
    }
}

TEST_F(CameraRig, ACameraChangeDuringTheSlowMotionIsIgnored) {
    director->ChangeCameraState(State::CombatCamera);
    director->FinalBlowShot(2.f);
    Run(1.f);
    // One second in, the speed is on hold and switching is blocked, so the request is refused and
    // CombatCamera stays.
    director->ChangeCameraState(State::ActionCamera);
    EXPECT_EQ(CineCameraController::CameraState, State::CombatCamera);
    // Brings the total to 2.2 s, after the end of the effect, when the same request is accepted.
    Run(1.2f);
    director->ChangeCameraState(State::ActionCamera);
    EXPECT_EQ(CineCameraController::CameraState, State::ActionCamera);
}

TEST_F(CameraRig, ASecondFinalBlowStartsOverFromFullSpeed) {
    director->FinalBlowShot(2.f);
    Run(0.3f);
    EXPECT_LT(engine::Time::timeScale(), 0.7f);
    director->FinalBlowShot(2.f);
    Step();
    // The restart goes back to full speed and does not slow down further from the value it had
    // reached.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
    Run(1.9f); // 2.2 s after the first blow
    EXPECT_LT(engine::Time::timeScale(), 1.f) << "the hold started over";
    Run(0.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(CameraRig, PausingFreezesTheSlowMotionWhereItIs) {
    director->FinalBlowShot(2.f);
    Run(0.25f);
    kv_EventHandler::OnGamePause.Invoke(true);
    const float frozen = engine::Time::timeScale();
    // Longer than the whole effect, so an effect that ignored the pause would have ended by now.
    Run(3.f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), frozen);
    EXPECT_TRUE(director->BlockCameraSwitch);
    kv_EventHandler::OnGamePause.Invoke(false);
    // Paused time does not count: 0.25 s plus 1.7 s is 1.95 s of effect, just short of the end.
    // The next 0.2 s take it past.
    Run(1.7f);
    EXPECT_LT(engine::Time::timeScale(), 1.f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(CameraRig, StoppingTheDirectorMidSlowMotionPutsGameTimeBack) {
    struct Case {
        const char* how;
        float speedBefore;
    };
    for (const Case c : {Case{"disable", 1.f}, Case{"deactivate", 1.f}, Case{"destroy", 1.f}, Case{"level end", 1.f},
                         Case{"disable", 0.5f}}) {
        SetUp();
        // Set before the blow, because the director has to put back the speed it found and not
        // simply 1. The case with 0.5 tells the two apart.
        engine::Time::SetTimeScale(c.speedBefore);
        engine::Time::SetFixedDeltaTime(0.02f * c.speedBefore);
        director->FinalBlowShot(2.f);
        Run(0.3f);
        // Strikes again while time is already slowed. Saving the current speed at this point would
        // later restore the slowed value as if it were normal.
        director->FinalBlowShot(2.f); // a restart keeps what was in force before the first
        Run(0.6f);
        ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
        // A std::string makes the comparisons below compare text; on the plain pointers == would
        // compare addresses.
        const std::string how = c.how;
        if (how == "disable") director->SetEnabled(false);
        if (how == "deactivate") rig->SetActive(false);
        if (how == "destroy") engine::Engine::Get().DestroyImmediate(rig);
        if (how == "level end") kv_MatchTimeManager::onLevelComplete.Invoke(true);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.speedBefore) << how;
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.02f * c.speedBefore) << how;
        // After "destroy" the director no longer exists and must not be read.
        if (how == "level end" || how == "disable") {
            EXPECT_FALSE(director->BlockCameraSwitch) << how;
        }
        // Long enough for the rest of the effect to play out, so a routine still alive would
        // change the time scale and be noticed.
        Run(2.f);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.speedBefore) << how << ": nothing runs on";
    }
}

TEST_F(CameraRig, TheGameOverKeepsTheFinalSlowMotion) {
    director->FinalBlowShot(2.f);
    Run(0.6f);
    // Unlike the end of a level, a game over does not stop the effect: the speed stays at 0.2 and
    // returns to 1 at its usual time, within 2.2 s of the blow.
    kv_EventHandler::BrawlerGameover.Invoke();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
    Run(1.6f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);
}

} // namespace
} // namespace cameratest
