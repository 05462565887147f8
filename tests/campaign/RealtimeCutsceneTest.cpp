// The level's in-engine cut-scene pieces as Level_08 ships them: the boss's marked entry
// point, and the cut-scene camera whose major-entry move hands the camera director back to
// play once it has run.
#include <gtest/gtest.h>

#include <string>

#include "ai/BossEntryHooks.h"
#include "campaign/CampaignRegistration.h"
#include "campaign/CutsceneCameraHandler.h"
#include "campaign/RealtimeCutsceneHandler.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "player/CineCameraController.h"
#include "player/PlayerControlTypes.h"

namespace {

// Builds two objects from the shipped Level_08 scene file in an empty scene, then steps the engine
// in simulated time to watch the boss entry. The camera director starts the move through its
// cut-scene camera handler, and the end of that move sends the director back to the action camera,
// followed by a fade. Using the shipped data means that an edit to the level can fail these tests.
// The camera state is static, so it is put back both before and after a test.
class ShippedRealtimeCutscene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterCampaignTypes();
        // Both registrations must come before BuildScene, which creates the components named in
        // the scene file.
        RegisterPlayerControlTypes(); // the camera director
        CineCameraController::CameraState = eCameraState::ActionCamera;
        engine::Engine::Get().CreateScene("Level_08", 0);
        // Level_08's objects for the boss entry, built as the level builds them.
        const auto level = engine::Resources::LoadJson("scenes/Level_08");
        ASSERT_TRUE(level);
        engine::Json objects = engine::Json::array();
        for (const auto& node : level->at("objects"))
            if (node.value("name", "") == "BossEntry" || node.value("name", "") == "CameraDirector") objects.push_back(node);
        // Both objects have to be found; a renamed or duplicated one stops the test here.
        ASSERT_EQ(objects.size(), 2u);
        const auto errors = engine::SceneLoader::BuildScene(engine::Json{{"objects", objects}}, "Level_08.json",
                                                            *engine::Engine::Get().ActiveScene());
        for (const auto& e : errors) ADD_FAILURE() << e;
        director = engine::FindObjectOfType<CineCameraController>();
        ASSERT_TRUE(director);
        // A few frames let the new components start before a test uses them.
        Run(0.1f);
    }
    void TearDown() override {
        engine::Engine::Reset();
        CineCameraController::CameraState = eCameraState::ActionCamera;
    }
    static void Run(float seconds) { engine::Engine::Get().Run(seconds, 1.f / 60.f); }

    CineCameraController* director = nullptr;
};

TEST_F(ShippedRealtimeCutscene, TheBossEntryPointIsTheMarkedPlaceAndFacing) {
    const IMajorEntryPoint* entry = engine::FindObjectOfType<IMajorEntryPoint>();
    ASSERT_TRUE(entry);
    const engine::Transform* at = entry->EntryTransform();
    ASSERT_TRUE(at);
    EXPECT_EQ(at->position(), glm::vec3(0.f, 0.f, 258.f));
    // A forward z near -1 means facing along negative z; the margin allows for rounding in the
    // stored rotation.
    EXPECT_LT(at->forward().z, -0.99f) << "facing back down the valley, towards the boss camp";
    EXPECT_EQ(engine::FindObjectOfType<RealtimeCutsceneHandler>()->MajorEntryTransform.get(), at);
}

TEST_F(ShippedRealtimeCutscene, TheMajorEntryMoveEndsOnceAndFadesTheDirectorBackToPlay) {
    ASSERT_TRUE(director->CutsceneCamHandler);
    EXPECT_TRUE(dynamic_cast<CutsceneCameraHandler*>(director->CutsceneCamHandler.get()));
    int moveEnds = 0, fades = 0;
    // The director is given as the owner of both handlers.
    director->CutsceneCamHandler->CameraAnimationCompleted().Add({director, [&] { ++moveEnds; }});
    director->OnFadeComplete.Add({director, [&] { ++fades; }});

    director->ChangeCameraState(eCameraState::CutsceneCamera);
    director->SetCameraForMajorEntry();
    // The move is still running at 3.5 s and must be over by 4.5 s, so a changed duration has to
    // stay between the two.
    Run(3.5f);
    EXPECT_EQ(moveEnds, 0) << "the move is still running";
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::CutsceneCamera);
    Run(1.f);
    EXPECT_EQ(moveEnds, 1);
    EXPECT_EQ(CineCameraController::CameraState, eCameraState::ActionCamera);
    // The fade is reported after the state has changed, so it gets time of its own.
    Run(2.f);
    EXPECT_EQ(fades, 1) << "back to play";
    // Five seconds is longer than the move itself, so a repeat would have ended and been counted.
    Run(5.f);
    EXPECT_EQ(moveEnds, 1) << "the move plays once per trigger";
}

} // namespace
