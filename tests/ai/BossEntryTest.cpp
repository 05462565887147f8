// The boss's entrance through the real camera director: hidden until the entry event, the
// 10 m walk-in, the cut-scene camera with its major-entry move and a slow motion of 5 two
// seconds in, and the start once the walk has ended and the director's fade back to play
// has completed, in either order.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "TicketTestSupport.h"
#include "ai/BossCutsceneBot.h"
#include "engine/SceneLoader.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/media/VirtualCamera.h"
#include "player/CineCameraController.h"

namespace {

// A boss is sent through its entrance in a scene with an entry point at (50, 0, 50) and a camera
// director that owns a cut-scene camera. TriggerBossEntry starts the sequence, the tests step
// time, and they end the camera move themselves by invoking its completed event. The brain starts
// once both the walk and the director's fade are done, so the tests run the two in each order.
// Camera state and time scale are global, and the fixture resets them between tests.
class StandInEntry : public engine::Component, public IMajorEntryPoint {
public:
    engine::Ref<engine::Transform> point;
    engine::Transform* EntryTransform() const override { return point.get(); }
};

// The cut-scene camera's animation, ended when the test says so.
class StandInCameraAnimation : public engine::Component, public ICameraAnimationReporter {
public:
    // A test invokes this to end the camera move at a moment of its choosing, and its subscriber
    // count shows whether the director is listening.
    Velqo::Framework::Events::Multicast<> completed;
    Velqo::Framework::Events::Multicast<>& CameraAnimationCompleted() override { return completed; }
};

// The controller has one trigger and one idle state. With no transition to use the trigger up, it
// stays set and GetBool can still see it after later frames.
std::shared_ptr<engine::AnimatorController> CutsceneCameraController() {
    engine::DecodeContext ctx;
    auto controller = engine::AnimatorController::FromJson(
        engine::Json::parse(R"({"parameters": [{"name": "MajorEntry", "type": "Trigger"}],
                                "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"),
        ctx);
    // Decoding errors are recorded with ADD_FAILURE because the ASSERT macros need a function that
    // returns void.
    for (const auto& e : ctx.errors) ADD_FAILURE() << e;
    return controller;
}

class BossEntry : public ::testing::Test {
protected:
    static constexpr float kStep = 1.f / 60.f;
    void SetUp() override {
        engine::Engine::Reset();
        CineCameraController::CameraState = eCameraState::ActionCamera;
        auto& e = engine::Engine::Get();
        e.CreateScene("Boss", 0);
        e.BeginBuild();
        auto* entry = e.CreateGameObject("Entry");
        entry->transform()->SetPosition({50, 0, 50});
        entry->AddComponent<StandInEntry>()->point = entry->transform();

        auto* rig = e.CreateGameObject("CameraDirector");
        auto* cutsceneCam = e.CreateGameObject("CutsceneCam");
        cutsceneCam->transform()->SetParent(rig->transform(), false);
        cameraAnimator = cutsceneCam->AddComponent<engine::Animator>();
        cameraAnimator->SetController(CutsceneCameraController());
        cameraAnimation = cutsceneCam->AddComponent<StandInCameraAnimation>();
        director = rig->AddComponent<CineCameraController>();
        // The camera is assigned before EndBuild, so the director has it when the components wake.
        director->CutsceneCamera = cutsceneCam->AddComponent<engine::VirtualCamera>();

        auto* go = e.CreateGameObject("Boss");
        brain = go->AddComponent<StandInBrain>();
        boss = go->AddComponent<CutsceneBot>();
        e.EndBuild();
        e.Step(kStep);
    }
    void TearDown() override {
        engine::Engine::Reset();
        // A test can end while slow motion still holds the scale below 1, which would slow
        // whatever runs next.
        engine::Time::SetTimeScale(1.f);
        engine::Time::SetFixedDeltaTime(0.02f);
        CineCameraController::CameraState = eCameraState::ActionCamera;
    }
    void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }
    // Runs until the walk has ended; the slow motion stretches it in real time.
    void RunToTheWalksEnd() {
        // The loop is capped at 1800 steps, 30 s of real time, so a walk that never ends fails the
        // assertion below and doesn't hang the test.
        for (int i = 0; i < 60 * 30 && !boss->WalkEnded(); ++i) engine::Engine::Get().Step(kStep);
        ASSERT_TRUE(boss->WalkEnded());
    }

    engine::Animator* cameraAnimator = nullptr;
    StandInCameraAnimation* cameraAnimation = nullptr;
    CineCameraController* director = nullptr;
    StandInBrain* brain = nullptr;
    CutsceneBot* boss = nullptr;
};

TEST_F(BossEntry, HiddenUntilTheEntryThenTheCutsceneCameraAndSlowMotionFiveTwoSecondsIn) {
    EXPECT_FALSE(brain->skinShown);
    EXPECT_FALSE(boss->BotVisibility);
    EXPECT_EQ(boss->cameraController.get(), director) << "found when the boss woke";
    kv_EventHandler::TriggerBossEntry.Invoke();
    EXPECT_TRUE(boss->BotVisibility);
    EXPECT_TRUE(brain->skinShown);
    // No frame has run since the event, so the move to the entry point has to happen inside the
    // event itself.
    EXPECT_EQ(boss->transform()->position(), glm::vec3(50, 0, 50));

    // 1.9 s falls just before the two-second mark and the further 0.15 s takes it to 2.05 s, just
    // past it, which pins the delay from both sides.
    Run(1.9f);
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::ActionCamera);
    EXPECT_FALSE(cameraAnimator->GetBool("MajorEntry"));
    EXPECT_FALSE(director->IsSlowMotionRunning());
    Run(0.15f);
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::CutsceneCamera);
    EXPECT_TRUE(cameraAnimator->GetBool("MajorEntry")) << "the major-entry camera move";
    EXPECT_TRUE(director->IsSlowMotionRunning());
    EXPECT_FLOAT_EQ(director->RegainSpeedDelay, 5.f);
    EXPECT_LT(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(cameraAnimation->completed.Count(), 1) << "the director waits for the move to end";
}

TEST_F(BossEntry, TheBrainStartsOnTheDirectorsFadeAfterTheWalk) {
    kv_EventHandler::TriggerBossEntry.Invoke();
    RunToTheWalksEnd();
    const float walked = glm::distance(boss->transform()->position(), glm::vec3(50, 0, 50));
    EXPECT_GE(walked, 10.f);
    // The walk may overshoot by a single frame: 1.5 * kStep is 0.025 m, the distance covered in
    // 1/60 s at 1.5 m/s. The last term allows for rounding.
    EXPECT_LE(walked, 10.f + 1.5f * kStep + 1e-4f);
    // The end of the walk isn't enough by itself; the brain still waits for the fade.
    EXPECT_FALSE(boss->StartBrain);
    EXPECT_EQ(brain->startCalls, 0);

    cameraAnimation->completed.Invoke(); // the major-entry move ends: back to play with a fade
    // The fade is bracketed: still running after 1 s, finished by 1.5 s.
    Run(1.f);
    EXPECT_EQ(brain->startCalls, 0) << "the fade is still running";
    Run(0.5f);
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::ActionCamera);
    EXPECT_TRUE(boss->StartBrain);
    EXPECT_EQ(brain->startCalls, 1);
    // A further completion after the start must not start the brain again.
    director->OnFadeComplete.Invoke();
    EXPECT_EQ(brain->startCalls, 1) << "one start";
}

TEST_F(BossEntry, AFadeCompletedDuringTheWalkStartsTheBrainWhenTheWalkEnds) {
    kv_EventHandler::TriggerBossEntry.Invoke();
    // At 2.5 s the cut-scene camera is already on and the director is listening, so the invocation
    // below reaches it.
    Run(2.5f);
    cameraAnimation->completed.Invoke();
    // The fade back to play runs on game time, slowed while the slow motion lasts.
    for (int i = 0; i < 60 * 10 && !director->CanRotateCamera; ++i) Run(kStep);
    // The loop above gives up after 600 frames, so this tells a completed fade from one that ran
    // out of time.
    ASSERT_TRUE(director->CanRotateCamera) << "the fade has completed";
    // If the walk had already ended, this test would repeat the order of the previous one.
    ASSERT_FALSE(boss->WalkEnded());
    EXPECT_EQ(brain->startCalls, 0) << "still walking";
    // No second fade comes, so the boss has to remember the earlier one and start the brain when
    // the walk ends.
    RunToTheWalksEnd();
    EXPECT_TRUE(boss->StartBrain);
    EXPECT_EQ(brain->startCalls, 1);
}

TEST_F(BossEntry, WalkStandsStillWhileTimeIsFrozen) {
    kv_EventHandler::TriggerBossEntry.Invoke();
    // With the scale at 0, ten seconds of frames add no game time. Neither the walk nor the
    // two-second wait before the camera change may advance.
    engine::Time::SetTimeScale(0.f);
    Run(10.f);
    EXPECT_FALSE(boss->WalkEnded());
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::ActionCamera);
    engine::Time::SetTimeScale(1.f);
}

} // namespace
