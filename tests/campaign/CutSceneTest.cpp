// The video cut-scenes on a small scene with the game's clip table: a level cut-scene holds
// game time and sound and gives them back at its end or skip, the intro leaves both alone,
// the final one starts a second after the last enemy falls, and each is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "campaign/CampaignRegistration.h"
#include "campaign/CutSceneModuleHandler.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "engine/ui/UiDriver.h"
#include "framework/match/kv_EventHandler.h"

namespace {

// The video player and the handler share one object, which the Skip button and both triggers refer
// to. The surface starts inactive, so seeing it active proves that the handler showed it. One
// trigger carries CS2 as its name and tag; the other has a name and a tag that the clip table does
// not hold.
constexpr const char* CutSceneScene = R"({
  "objects": [
    {"name": "CutScenes", "components": [{"type": "VideoPlayer"},
      {"type": "CutSceneModuleHandler", "CutSceneUI": {"ref": "Canvas/CutSceneUI"}, "CutScenePlayer": {"ref": "CutScenes"},
       "pathSO": "CutScenePaths", "tempIntroClip": {"name": "Intro_Android", "length": 24}, "TextureTargetRef": {"name": "Target"}}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "CutSceneUI", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}],
       "children": [{"name": "Skip", "components": [{"type": "RectTransform"}, {"type": "Image"},
         {"type": "Button", "onClick": [{"target": {"ref": "CutScenes"}, "method": "SkipCutScene"}]}]}]}]},
    {"name": "CS2", "tag": "CS2", "components": [{"type": "BoxCollider", "isTrigger": true},
      {"type": "CutSceneTrigger", "cutSceneModuleHandler": {"ref": "CutScenes"}}]},
    {"name": "Nowhere", "tag": "Untagged", "components": [{"type": "BoxCollider", "isTrigger": true},
      {"type": "CutSceneTrigger", "cutSceneModuleHandler": {"ref": "CutScenes"}}]}
  ]
})";

// Loads the scene, finds the handler and its video player, and notes hub events by name in `hub`.
// Reports to the platform land separately in `platform->events`, so tests can check both trails.
class CutScenes : public campaigntest::SmallScene {
protected:
    void SetUp() override {
        // The volume is set before the load because the handler takes it when it starts and gives
        // it back later. 0.8 differs from both the muted 0 and the full 1, so a wrong restore
        // cannot pass unnoticed.
        Open("Level_Cut", CutSceneScene, {"CutScenePaths.json"},
             [] { engine::AudioListener::volume() = 0.8f; }); // the player's volume setting
        handler = engine::FindObjectOfType<CutSceneModuleHandler>();
        ASSERT_NE(handler, nullptr);
        video = handler->CutScenePlayer.get();
        for (auto* event : {&kv_EventHandler::eventCutSceneStarted, &kv_EventHandler::eventCutSceneEnded,
                            &kv_EventHandler::eventCutSceneSkipped})
            event->Add(hubListener(event));
    }
    void TearDown() override {
        // The hub's events are static and outlive the fixture, while the callbacks capture `this`;
        // left in place they would write into a destroyed test. The volume is shared by the
        // process too and goes back to 1 at the end.
        for (auto& [event, callback] : listeners) event->Remove(callback);
        SmallScene::TearDown();
        engine::AudioListener::volume() = 1.f;
    }
    // Picks the recorded word by the event's address. The callback wraps a lambda and cannot be
    // built again for removal, so a copy is kept with its event for TearDown. `name` points to a
    // string literal and stays valid for as long as the callback lives.
    Velqo::Framework::Events::Callback<> hubListener(kv_EventHandler::Event<>* event) {
        const char* name = event == &kv_EventHandler::eventCutSceneStarted ? "started"
                           : event == &kv_EventHandler::eventCutSceneEnded ? "ended"
                                                                           : "skipped";
        Velqo::Framework::Events::Callback<> callback{[this, name] { hub.push_back(name); }};
        listeners.emplace_back(event, callback);
        return callback;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 30.f);
    }
    // Adding half a frame rounds to the nearest one at 30 frames a second: 0.9 s gives 27.5, cut
    // to 27 frames, and 0.2 s gives 6.5, cut to 6.
    static void Seconds(float s) { Frames(static_cast<int>(s * 30.f + 0.5f)); }
    bool SurfaceShown() const { return handler->CutSceneUI->activeSelf(); }

    CutSceneModuleHandler* handler = nullptr;
    engine::VideoPlayer* video = nullptr;
    std::vector<std::string> hub;
    std::vector<std::pair<kv_EventHandler::Event<>*, Velqo::Framework::Events::Callback<>>> listeners;
    engine::UiDriver ui;
};

TEST_F(CutScenes, ALevelCutSceneHoldsTimeAndSoundUntilItsEndAndGivesThemBack) {
    // Read beforehand and compared as a difference, since the target may have been cleared while
    // the scene was starting.
    const int clears = handler->TextureTargetRef.clears();
    engine::FindObjectOfType<CutSceneTrigger>()->ExecuteTrigger(); // the first trigger: "CS2"
    EXPECT_EQ(handler->TextureTargetRef.clears(), clears + 1) << "no stale frame shows";
    EXPECT_EQ(engine::RenderTexture::active(), nullptr) << "the screen is the target again";
    EXPECT_TRUE(SurfaceShown());
    EXPECT_TRUE(handler->IsCutScenePlaying());
    EXPECT_EQ(video->clip.name, "CS2_Android");
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
    const float gameTime = engine::Time::time();
    // Stops half a second short of the end, and the full second below then goes half a second past
    // it. The engine is stepped as usual, but with the time scale at 0 only the video moves on.
    Seconds(video->clip.length - 0.5f);
    EXPECT_TRUE(handler->IsCutScenePlaying()) << "the video runs on real time";
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime) << "the game stands still";
    Seconds(1.f);
    EXPECT_FALSE(handler->IsCutScenePlaying());
    EXPECT_FALSE(SurfaceShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.8f);
    // Exactly one start and one end, with no "skipped" in between: running out and skipping are
    // reported as different events.
    EXPECT_EQ(hub, (std::vector<std::string>{"started", "ended"}));
    EXPECT_EQ(platform->events, (std::vector<std::string>{"cut-scene CS2 start", "cut-scene CS2 complete"}));
}

TEST_F(CutScenes, ASkipGivesBackTheVolumeTakenWhenTheHandlerStartedNotZero) {
    handler->ShowAndStart("CS3");
    // At the moment of the skip the volume really is 0, so a handler that read it then would give
    // back silence. The 0.8 expected below can only come from the value taken earlier.
    ASSERT_EQ(engine::AudioListener::volume(), 0.f);
    Seconds(2.f);
    // Goes through the button in the scene, so its onClick link to SkipCutScene is tested together
    // with the method.
    ASSERT_TRUE(ui.Click("Canvas/CutSceneUI/Skip"));
    EXPECT_FALSE(handler->IsCutScenePlaying());
    EXPECT_FALSE(video->isPlaying());
    EXPECT_FALSE(SurfaceShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.8f);
    EXPECT_EQ(hub, (std::vector<std::string>{"started", "skipped"}));
    EXPECT_EQ(platform->events, (std::vector<std::string>{"cut-scene CS3 start", "cut-scene CS3 skip"}));
    // Nothing plays: a stray skip does not set a paused game going.
    engine::Time::SetTimeScale(0.f);
    handler->SkipCutScene();
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_EQ(hub.size(), 2u);
}

TEST_F(CutScenes, TheFinalCutSceneStartsASecondAfterTheLastEnemyFalls) {
    kv_EventHandler::OnAllEnemyKilled.Invoke();
    // 27 frames come to 0.9 s, just short of the one-second delay; the 6 frames that follow bring
    // it to 1.1 s, just past it. The pair pins the delay from both sides.
    Seconds(0.9f);
    EXPECT_FALSE(handler->IsCutScenePlaying());
    Seconds(0.2f);
    EXPECT_TRUE(handler->IsCutScenePlaying());
    EXPECT_EQ(handler->currentCutScene, "CS4");
    EXPECT_TRUE(SurfaceShown());
    // Held at 0, so calls on game time (the level's final countdown among them) wait for it.
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
}

TEST_F(CutScenes, TheIntroLeavesTimeAndSoundAloneAndPlaysOncePerRun) {
    handler->PlayIntroClip();
    EXPECT_TRUE(handler->IsIntroClipPlayed());
    EXPECT_TRUE(SurfaceShown());
    EXPECT_EQ(handler->currentCutScene, "Intro");
    // Unlike a level cut-scene, which would have set both the time scale and the volume to 0 by
    // now.
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.8f);
    // The intro clip in the scene is 24 s long, so 25 s runs past its end.
    Seconds(25.f);
    EXPECT_FALSE(handler->IsCutScenePlaying());
    // Its start goes by its own name, its end by the handler's.
    EXPECT_EQ(platform->events, (std::vector<std::string>{"cut-scene c_cutscene_intro start", "cut-scene Intro complete"}));
    // The second request must be turned away: `hub` still holds a single start and end afterwards.
    handler->PlayIntroClip();
    EXPECT_FALSE(handler->IsCutScenePlaying());
    EXPECT_EQ(hub, (std::vector<std::string>{"started", "ended"}));
}

TEST_F(CutScenes, ANameTheTableDoesNotHoldShowsTheSurfaceButPlaysNothing) {
    // The scene has two triggers, so the one wanted is chosen by its object's name.
    for (CutSceneTrigger* trigger : engine::FindObjectsOfType<CutSceneTrigger>())
        if (trigger->gameObject()->name == "Nowhere") trigger->ExecuteTrigger();
    EXPECT_TRUE(SurfaceShown());
    EXPECT_FALSE(handler->IsCutScenePlaying());
    // Time must keep running here. With no clip playing there would be no end to set it going
    // again, and the game would stay frozen.
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(hub.empty());
    handler->StartCutScene("");
    EXPECT_FALSE(handler->IsCutScenePlaying());
    ASSERT_TRUE(handler->pathSO);
    EXPECT_FALSE(handler->pathSO->GetCutSceneClip("cs2")) << "names compare exactly";
    // Finding CS4 shows that the table is loaded, so the miss just above is down to the lower-case
    // letters and not to an empty table.
    EXPECT_EQ(handler->pathSO->GetCutSceneClip("CS4")->length, 30.f);
}

} // namespace
