// The in-level panels on the campaign test level: the objective marker, the checkpoint
// bar, the pause screen and the level-end screen, each built on a small HUD in code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/MusicRig.h"
#include "CampaignTestSupport.h"
#include "ai/BotSpawnManager.h"
#include "campaign/CampController.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "campaign/LevelEndUi.h"
#include "campaign/ObjectiveMarker.h"
#include "campaign/PanelHooks.h"
#include "campaign/TutorialHandler.h"
#include "campaign/UI_CheckpointsProgress.h"
#include "campaign/UI_PauseScreenUI.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "engine/media/CameraBrain.h"
#include "engine/media/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDriver.h"
#include "engine/SceneLoader.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/PlayerHooks.h"
#include "player/kv_TouchHelper.h"

using engine::Debug;
using engine::LogType;

namespace {

// A null parent leaves the object at the root of the scene. The object has just a RectTransform,
// and callers add the component that makes it an image, a label or a panel.
engine::GameObject* Ui(const std::string& name, engine::Transform* parent, glm::vec2 size = {100, 100}) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
    if (parent) go->transform()->SetParent(parent, false);
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->sizeDelta = size;
    return go;
}

// The HUD canvas covering the screen.
engine::Transform* MakeCanvas() {
    engine::GameObject* canvas = Ui("HudCanvas", nullptr);
    canvas->AddComponent<engine::Canvas>();
    auto* rect = canvas->GetComponent<engine::RectTransform>();
    // With the anchors on opposite corners, sizeDelta counts as extra size beyond the anchored
    // area. It has to be zeroed because Ui has just set it to 100 by 100.
    rect->anchorMin = glm::vec2(0.f);
    rect->anchorMax = glm::vec2(1.f);
    rect->sizeDelta = glm::vec2(0.f);
    return canvas->transform();
}

// Only the state matters here. The marker tests write it directly to switch between action and
// combat camera, and the movement, zoom and shake calls do nothing.
class StandInDirector : public engine::Component, public ICameraDirector {
public:
    CameraDirectorState state = CameraDirectorState::ActionCamera;
    CameraDirectorState DirectorState() const override { return state; }
    void ChangeCameraState(CameraDirectorState s) override { state = s; }
    void OnPlayerReady(engine::Transform*) override {}
    void SetEnemyTarget(engine::Transform*) override {}
    void SetCameraSpeedToRunning() override {}
    void SetCameraSpeedToDefault() override {}
    void TriggerZoomWhileRunning(bool) override {}
    void Shake(CameraShakeKind) override {}
};

// Converts score to honor at a fixed rate and records each score it is asked to show, so a test
// can compare what the end screen displays with what it hands over.
class StandInHonorRoad : public engine::Component, public IHonorRoad {
public:
    // Half a point of honor per score point: a score of 80 is worth 40 and a score of 300 is worth
    // 150.
    float perPoint = 0.5f;
    float current = 0.f, max = 2000.f;
    std::vector<float> shownFor;
    float GetHonorValueFromScore(float score) const override { return score * perPoint; }
    float GetHonorValueFromUserData() const override { return current; }
    float MaxHonorValue() const override { return max; }
    void AddUpScoreAndShowUI(float score) override { shownFor.push_back(score); }
};

// ---------------------------------------------------------------- objective marker

// Camps 1 to 3 along +Z (camp 1 has no enemies left), seen by a camera at the origin
// looking along +Z.
class ObjectiveMarkerPanel : public campaigntest::CampaignLevel {
protected:
    void SetUp() override {
        CampaignLevel::SetUp();
        platform->exists = false;
        // The children of each camp are its enemies. Camp1 has none, so the marker has to start at
        // Camp2.
        data->Write("templates/CampaignTestBotHolder.json", R"({
          "name": "CampaignTestBotHolder", "components": [{"type": "NetworkView"}],
          "children": [{"name": "Camp1"},
                       {"name": "Camp2", "children": [{"name": "E1"}, {"name": "E2"}]},
                       {"name": "Camp3", "children": [{"name": "E3"}]}]})");
        onLoaded = [this] {
            auto& e = engine::Engine::Get();
            e.BeginBuild(); // fields first, then Awake, as a scene file builds
            for (int id : {3, 1, 2}) { // found out of order
                engine::GameObject* go = e.CreateGameObject("Camp" + std::to_string(id));
                auto* camp = go->AddComponent<CampController>();
                camp->campId = id;
                engine::GameObject* scenery = e.CreateGameObject("Scenery" + std::to_string(id));
                // The scenery stands at z = 50 * id, so camp 2 is at z = 100, while the camp
                // objects are all at z = -30. From a player at z = 10 the scenery is 90 m away and
                // the camp object 40 m, so a marker using the wrong transform shows the wrong
                // distance.
                scenery->transform()->SetPosition({0.f, 0.f, 50.f * id});
                // Camp 3 is left without a reference to exercise the fallback, where the marker
                // targets the camp's own transform.
                if (id != 3) camp->campReference = scenery->transform();
                go->transform()->SetPosition({0.f, 0.f, -30.f}); // camp 3 points at its own object
            }
            e.CreateGameObject("Bots")->AddComponent<Velqo::Framework::AI::BotSpawnManager>()->botHolderName =
                "CampaignTestBotHolder";
            engine::GameObject* cam = e.CreateGameObject("MainCamera");
            cam->tag = "MainCamera";
            cam->AddComponent<engine::CameraBrain>();
            e.CreateGameObject("VirtualCamera")->AddComponent<engine::VirtualCamera>();
            director = e.CreateGameObject("Director")->AddComponent<StandInDirector>();
            engine::Transform* canvas = MakeCanvas();
            // The root's 40 by 40 size decides how close the marker may come to the screen edge:
            // half of it, 20 pixels, is kept free on each side.
            engine::GameObject* root = Ui("MarkerRoot", canvas, {40, 40});
            engine::GameObject* image = Ui("Marker", root->transform(), {40, 40});
            engine::GameObject* label = Ui("Distance", root->transform(), {80, 20});
            engine::GameObject* hud = Ui("Objective", canvas);
            marker = hud->AddComponent<ObjectiveMarker>();
            marker->Marker = image->AddComponent<engine::Image>();
            marker->DistanceTxt = label->AddComponent<engine::Text>();
            e.EndBuild();
        };
        Load();
        Frame(); // the player spawns; the game manager has set the resolution
        // This has to come after the first frame, which would overwrite it, and before the marker
        // initialises, because the marker works out its clamping limits from the screen size at
        // that point.
        engine::Screen::width() = 1000;
        engine::Screen::height() = 500;
        RunSeconds(0.6f); // the marker initialises
        ASSERT_NE(player(), nullptr);
    }
    // Reads the root above the image, since that is the rect the marker moves.
    glm::vec2 MarkerAt() const { return marker->MarkerObjectRect->ScreenPosition(); }
    // The extra frame lets the marker recompute its distance, position and visibility before the
    // test reads them.
    void PlayerAt(glm::vec3 at) {
        player()->transform()->SetPosition(at);
        Frame();
    }

    // Both pointers belong to the scene and are filled while the level loads, so they are null
    // before Load.
    ObjectiveMarker* marker = nullptr;
    StandInDirector* director = nullptr;
};

TEST_F(ObjectiveMarkerPanel, ItPointsAtTheFirstCampWithEnemiesLeft) {
    EXPECT_TRUE(marker->Init);
    EXPECT_EQ(marker->MarkerObjectRect->gameObject()->name, "MarkerRoot");
    EXPECT_EQ(marker->currentCampID, 2);
    EXPECT_EQ(marker->Target->gameObject()->name, "Scenery2");
    // The camps were created in the order 3, 1, 2, so finding ids 1 and 3 at the two ends shows
    // that the marker sorts them by id.
    ASSERT_EQ(marker->CampFireCamps.size(), 3u);
    EXPECT_EQ(marker->CampFireCamps[0]->campId, 1);
    EXPECT_EQ(marker->CampFireCamps[2]->campId, 3);
    // On a 1000 by 500 screen with a 40 pixel marker the centre may range from 20 to 980 across
    // and from 20 to 480 up.
    EXPECT_FLOAT_EQ(marker->minX, 20.f);
    EXPECT_FLOAT_EQ(marker->maxX, 980.f);
    EXPECT_FLOAT_EQ(marker->minY, 20.f);
    EXPECT_FLOAT_EQ(marker->maxY, 480.f);
}

TEST_F(ObjectiveMarkerPanel, ClearedCampsMoveItForwardOnly) {
    // Clearing camp n asks for camp n + 1. Clearing 2 moves the marker to 3, a late clear of 1
    // would lead back to 2 and is ignored, and clearing 3 finds no further camp, so the target is
    // dropped and the image hidden.
    kv_EventHandler::OnCampClear.Invoke(2);
    EXPECT_EQ(marker->currentCampID, 3);
    EXPECT_EQ(marker->Target.get(), marker->CampFireCamps[2]->transform()); // no scenery: the camp itself
    kv_EventHandler::OnCampClear.Invoke(1);
    EXPECT_EQ(marker->currentCampID, 3);
    kv_EventHandler::OnCampClear.Invoke(3); // no camp 4
    EXPECT_FALSE(marker->Target);
    EXPECT_FALSE(marker->Marker->enabled());
}

TEST_F(ObjectiveMarkerPanel, GameOverAndDeathHideIt) {
    // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
    // have different types and cannot share one initializer list.
    for (auto raise : {+[] { kv_EventHandler::BrawlerGameover.Invoke(); }, +[] { kv_EventHandler::PlayerLocalDeathEvent(); }}) {
        // The marker does not go back to earlier camps, so the id is reset to let both rounds
        // start from the same state.
        marker->currentCampID = 0;
        marker->SetMarkerTo(2);
        Frame();
        EXPECT_TRUE(marker->Marker->enabled());
        raise();
        Frame();
        EXPECT_FALSE(marker->Target);
        EXPECT_FALSE(marker->Marker->enabled());
        EXPECT_FALSE(marker->DistanceTxt->enabled());
    }
}

TEST_F(ObjectiveMarkerPanel, ItFollowsTheCampOnScreenWithItsDistance) {
    PlayerAt({0, 0, 10});
    EXPECT_TRUE(marker->Marker->enabled());
    // The camp 2 scenery is at z = 100 and the player at z = 10, which gives 90. Camera, player
    // and camp lie on one line, so the marker sits at the centre of the 1000 by 500 screen.
    EXPECT_NEAR(marker->DistanceToTarget, 90.f, 1e-3f);
    EXPECT_EQ(marker->DistanceTxt->text, "90 m");
    EXPECT_NEAR(MarkerAt().x, 500.f, 0.5f);
    EXPECT_NEAR(MarkerAt().y, 250.f, 0.5f);

    // Off to the right: clamped to the safe area.
    marker->Target->SetPosition({400, 0, 100});
    Frame();
    EXPECT_NEAR(MarkerAt().x, 980.f, 0.5f);
}

TEST_F(ObjectiveMarkerPanel, ACampBehindTheCameraPinsItToTheOppositeEdge) {
    struct Case {
        glm::vec3 at;
        float x;
    };
    // Dividing by a negative depth mirrors a point behind the camera: -10 / -50 is positive, so a
    // camp on the left would project to the right. The marker has to undo this, giving the left
    // limit of 20 for x = -10 and the right limit of 980 for x = 10.
    for (const Case& c : {Case{{-10, 0, -50}, 20.f}, Case{{10, 0, -50}, 980.f}}) {
        marker->Target->SetPosition(c.at);
        Frame();
        EXPECT_NEAR(MarkerAt().x, c.x, 0.5f) << c.at.x;
    }
}

TEST_F(ObjectiveMarkerPanel, ItHidesInCombatAndNearTheCamp) {
    PlayerAt({0, 0, 10});
    EXPECT_TRUE(marker->Marker->enabled());
    // The distance is still 90 m here, so the camera state alone hides the marker.
    director->state = CameraDirectorState::CombatCamera;
    Frame();
    EXPECT_FALSE(marker->Marker->enabled());
    // The action camera is restored first, so that the next hiding can come only from the
    // distance.
    director->state = CameraDirectorState::ActionCamera;
    PlayerAt({0, 0, 93});
    EXPECT_FALSE(marker->Marker->enabled()); // 7 m
    // The limit is exclusive: with the camp at z = 100, a player at 93 is 7 m away and sees no
    // marker, while one at 92 is exactly 8 m away and does.
    PlayerAt({0, 0, 92});
    EXPECT_TRUE(marker->Marker->enabled()); // exactly 8 m
}

// ---------------------------------------------------------------- checkpoint bar

class CheckpointBar : public campaigntest::CampaignLevel {
protected:
    // Prepares the level without loading it, so a test can store a save first. Each test calls
    // Load itself.
    void SetUp() override {
        CampaignLevel::SetUp();
        platform->exists = false;
        data->Write("templates/CampaignTestStar.json",
                    R"({"name": "CampaignTestStar", "components": [{"type": "RectTransform"}, {"type": "Image"}]})");
        onLoaded = [this] {
            auto& e = engine::Engine::Get();
            for (int id = 1; id <= 4; ++id)
                e.CreateGameObject("Checkpoint" + std::to_string(id))->AddComponent<CheckpointAreaTrigger>()->checkPointId = id;
            engine::Transform* canvas = MakeCanvas();
            // The width of 500 determines where the stars go: four checkpoints and the final flag
            // divide it into five steps of 100.
            engine::GameObject* barObject = Ui("Bar", canvas, {500, 20});
            engine::GameObject* stars = Ui("Stars", barObject->transform(), {500, 20});
            engine::GameObject* flag = Ui("Flag", barObject->transform(), {20, 20});
            bar = barObject->AddComponent<UI_CheckpointsProgress>();
            bar->BarRect = barObject->GetComponent<engine::RectTransform>();
            bar->progressBar = barObject->AddComponent<engine::Slider>();
            bar->CheckPointStarHolder = stars->transform();
            bar->CheckPointFinalFlag = flag->AddComponent<engine::Image>();
            // The stars are created from this template name, so it has to match the template
            // written above.
            bar->CheckPointStarPrefab = "CampaignTestStar";
        };
    }
    // A star counts as lit when its colour equals the bar's cleared colour. The results follow the
    // order of the bar's Checkpoints list, which is checkpoint order.
    std::vector<bool> Lit() const {
        std::vector<bool> lit;
        for (const auto& star : bar->Checkpoints)
            lit.push_back(star->GetComponent<engine::Image>()->color == bar->CheckpointCleared);
        return lit;
    }

    UI_CheckpointsProgress* bar = nullptr;
};

TEST_F(CheckpointBar, AResumedLevelShowsItsClearedCheckpointsASecondAfterStart) {
    // The save has to be in place before Load, because the bar takes its starting progress from
    // the loaded level.
    Store(R"({"checkPoint":2})");
    Load();
    // The two waits bracket the one second delay: at 0.9 s no star exists yet, and at 1.1 s they
    // are all built.
    RunSeconds(0.9f);
    EXPECT_TRUE(bar->Checkpoints.empty());
    RunSeconds(0.2f);
    EXPECT_EQ(bar->totalCheckPoints, 4);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, false, false}));
    EXPECT_FLOAT_EQ(bar->progressBar->value(), 2.f);
    // The slider runs to one more than the number of checkpoints, 4 + 1 = 5, so the last step is
    // left for the final flag.
    EXPECT_FLOAT_EQ(bar->progressBar->maxValue, 5.f);
    // Positions are measured from the bar's centre. Its left end is at -250 and each step is 500 /
    // 5 = 100, so star i stands at -250 + 100 * (i + 1). The fifth step ends at 250, the far end
    // of the bar.
    const float expectedX[] = {-150.f, -50.f, 50.f, 150.f};
    for (int i = 0; i < 4; ++i) {
        auto* rect = bar->Checkpoints[i]->GetComponent<engine::RectTransform>();
        EXPECT_FLOAT_EQ(rect->anchoredPosition.x, expectedX[i]) << i;
        EXPECT_EQ(bar->Checkpoints[i]->transform()->parent(), bar->CheckPointStarHolder.get());
    }
    EXPECT_EQ(bar->CheckPointFinalFlag->color, bar->CheckpointNotCleared);
}

TEST_F(CheckpointBar, ClearedCheckpointsLightTheirStarsAndTheWinLightsTheFlag) {
    Load();
    RunSeconds(1.1f);
    EXPECT_EQ(Lit(), (std::vector<bool>{false, false, false, false}));
    // Clearing a checkpoint also lights the ones before it, so a player who skips 1 and 2 still
    // gets three stars.
    kv_EventHandler::CheckPointClearedEvent(3);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FLOAT_EQ(bar->progressBar->value(), 3.f);
    kv_EventHandler::CheckPointClearedEvent(1); // never back
    EXPECT_FLOAT_EQ(bar->progressBar->value(), 3.f);
    EXPECT_EQ(bar->checkpointsCaptured, 3);
    // An id above the number of stars lights all four of them and must not index past the end of
    // the list.
    kv_EventHandler::CheckPointClearedEvent(9); // beyond the stars
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, true, true}));
    // Winning fills the slider to its maximum of 5, a value the checkpoints alone do not stand
    // for, and turns the flag to the cleared colour.
    bar->OnClearingMission();
    EXPECT_FLOAT_EQ(bar->progressBar->value(), 5.f);
    EXPECT_EQ(bar->CheckPointFinalFlag->color, bar->CheckpointCleared);
}

// ---------------------------------------------------------------- pause screen

class PauseScreen : public campaigntest::CampaignLevel {
protected:
    void SetUp() override { CampaignLevel::SetUp(); }
    // Loads `level`; the screen starts hidden, as the room menu shows it.
    void LoadLevel(const std::string& level) {
        // The name has to be set before Load. The pause screen treats the tutorial level
        // differently from the others.
        levelName = level;
        onLoaded = [this] {
            music = testsupport::MakeMusicRig();
            music.music->clip = {"exploring", 90.f};
            engine::Transform* canvas = MakeCanvas();
            screen = Ui("PauseScreen", canvas);
            pause = screen->AddComponent<UI_PauseScreenUI>();
            pause->Btn_Restart = Ui("Restart", screen->transform());
            pause->Btn_Tutorial = Ui("Tutorial", screen->transform());
            pause->soundBtnText = Ui("SoundLabel", screen->transform())->AddComponent<engine::Text>();
            // The overlay hangs from the canvas and not from the pause screen, so it can stay
            // visible once the screen is hidden.
            pause->TutorialUI = Ui("TutorialOverlay", canvas);
            // Tests open and close the screen through SetActive alone, so pausing and resuming
            // hang on the component being enabled and disabled.
            screen->SetActive(false);
        };
        Load();
        Frame();
    }
    bool Paused() const { return engine::Time::timeScale() == 0.f; }

    engine::GameObject* screen = nullptr;
    UI_PauseScreenUI* pause = nullptr;
    testsupport::MusicRig music;
};

TEST_F(PauseScreen, ShowingPausesAndHidingResumes) {
    LoadLevel("Level_Test");
    screen->SetActive(true);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(kv_MatchTimeManager::Instance()->Pause);
    EXPECT_TRUE(pause->Btn_Restart->activeSelf());
    EXPECT_TRUE(pause->Btn_Tutorial->activeSelf());
    EXPECT_FALSE(pause->TutorialUI->activeSelf());
    // The label names what a press will do, not the current state: it reads AUDIO OFF while the
    // music is on.
    EXPECT_EQ(pause->soundBtnText->text, "AUDIO OFF");
    screen->SetActive(false);
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(engine::Cursor::visible());
}

TEST_F(PauseScreen, TheTutorialLevelOffersNeitherRestartNorTutorial) {
    LoadLevel("Level_Tutorial");
    screen->SetActive(true);
    EXPECT_FALSE(pause->Btn_Restart->activeSelf());
    EXPECT_FALSE(pause->Btn_Tutorial->activeSelf());
}

TEST_F(PauseScreen, TheTutorialButtonNeedsTheTutorialDone) {
    // The hook is static and outlives the test, so it is set again before the checks. Because that
    // happens while the screen is open, the checks also show that the button's visibility was
    // decided when the screen was shown.
    MatchHooks::IsTutorialComplete() = [] { return false; };
    LoadLevel("Level_Test");
    screen->SetActive(true);
    MatchHooks::IsTutorialComplete() = [] { return true; };
    EXPECT_FALSE(pause->Btn_Tutorial->activeSelf());
    EXPECT_TRUE(pause->Btn_Restart->activeSelf());
}

TEST_F(PauseScreen, ATutorialHoldingThePauseKeepsTheGamePausedAfterTheScreen) {
    LoadLevel("Level_Test");
    // With both flags set, hiding the pause screen must bring up the tutorial overlay and leave
    // the time scale at 0 instead of resuming.
    kv_GameManager::Instance()->ShowTutorial = true;
    TutorialHandler::GamePaused = true;
    screen->SetActive(true);
    screen->SetActive(false);
    // GamePaused is static, so it is cleared for the tests that follow. Clearing it does not
    // resume the game by itself, as the last check confirms.
    TutorialHandler::GamePaused = false;
    EXPECT_TRUE(pause->TutorialUI->activeSelf());
    EXPECT_TRUE(Paused());
}

TEST_F(PauseScreen, TheSoundButtonSwitchesTheMusicAndTheListener) {
    LoadLevel("Level_Test");
    // The volume is stored before the screen opens. Switching the sound off sets the listener to
    // 0, and switching it on must bring back this 0.6 and not full volume.
    platform::PlayerPrefs::SetFloat("orvo.settings.volume", 0.6f);
    screen->SetActive(true);
    pause->CallMethod("OnSoundClick");
    EXPECT_FALSE(music.manager->IsBackgroundMusicEnabled());
    EXPECT_FALSE(music.music->isPlaying());
    EXPECT_EQ(pause->soundBtnText->text, "AUDIO ON");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
    pause->CallMethod("OnSoundClick");
    EXPECT_TRUE(music.manager->IsBackgroundMusicEnabled());
    EXPECT_TRUE(music.music->isPlaying());
    EXPECT_EQ(pause->soundBtnText->text, "AUDIO OFF");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.6f);
}

TEST_F(PauseScreen, RestartReloadsTheLevelFromTheLastSave) {
    LoadLevel("Level_Test");
    kv_EventHandler::CheckPointClearedEvent(1);
    // The reload replaces the progress object, so its id is kept instead of its pointer. A
    // different id afterwards proves that the level was really built again.
    const int before = progress()->GetInstanceID();
    screen->SetActive(true);
    pause->CallMethod("OnRestartClick");
    // Checked before any further frame runs: the time scale is global, so a restart that left it
    // at 0 would carry the pause into the reloaded level.
    EXPECT_FALSE(Paused());
    EXPECT_EQ(platform->events.back(), "settings restart zerazo");
    RunSeconds(0.5f);
    ASSERT_NE(progress(), nullptr);
    EXPECT_NE(progress()->GetInstanceID(), before);
    // Checkpoint 1 was cleared before the restart, so finding it in the new progress object shows
    // that it came back from the save.
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 1);
}

TEST_F(PauseScreen, LobbyAndTutorialLeaveTheLevel) {
    struct Case {
        const char* button;
        const char* scene;
        bool leave, forced;
    };
    for (const Case& c : {Case{"OnLobbyClick", "MainMenu", true, false},
                          Case{"OnClickTutorialButton", "Level_Tutorial", false, true}}) {
        // Each round builds and tears down its own level. Google Test has already called SetUp for
        // this test and calls TearDown once more at the end, so these calls nest inside those.
        SetUp();
        TutorialHandler::ForceTutorial = false;
        LoadLevel("Level_Test");
        screen->SetActive(true);
        pause->CallMethod(c.button);
        // The flags and the pause state are read before time runs on, because the scene change
        // destroys the pause screen that `pause` points to.
        EXPECT_EQ(pause->LeaveGame, c.leave) << c.button;
        EXPECT_EQ(TutorialHandler::ForceTutorial, c.forced) << c.button;
        EXPECT_FALSE(Paused()) << c.button;
        RunSeconds(0.5f);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, c.scene) << c.button;
        // ForceTutorial is static and the second case sets it, so it is cleared again before the
        // next test.
        TutorialHandler::ForceTutorial = false;
        TearDown();
    }
}

// ---------------------------------------------------------------- level-end screen

TEST(LevelEndGrade, ScoresAgainstTheTwoThresholds) {
    // The game data is one shared instance. Unloading it before and after gives this test a fresh
    // copy and keeps its thresholds out of other tests.
    kv_GameData::Unload();
    kv_GameData* data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    // The higher threshold comes first: the first value is the minimum for S and the second the
    // minimum for A.
    data->StarRatingValues = {300, 100};
    struct Case {
        int score;
        const char* grade;
    };
    // Both thresholds are inclusive, so 300 is still S while 299 is A, and 100 is still A while 99
    // is D.
    for (const Case& c : {Case{1000, "GRADE S"}, Case{300, "GRADE S"}, Case{299, "GRADE A"}, Case{100, "GRADE A"},
                          Case{99, "GRADE D"}, Case{0, "GRADE D"}})
        EXPECT_EQ(LevelEndUi::GradeOf(c.score), c.grade) << c.score;
    kv_GameData::Unload();
}

TEST(LevelEndGrade, FewerThanTwoThresholdsAreReportedNotRead) {
    kv_GameData::Unload();
    kv_GameData* data = kv_GameData::Instance();
    for (const std::vector<int>& values : {std::vector<int>{}, std::vector<int>{50}}) {
        // Emptying the capture makes each round log its own error. Otherwise the message from the
        // empty list would satisfy the check for the list with one value.
        Debug::ClearCapture();
        data->StarRatingValues = values;
        EXPECT_EQ(LevelEndUi::GradeOf(500), "");
        EXPECT_TRUE(Debug::CapturedContains("StarRatingValues needs two grade thresholds", LogType::Error, false));
    }
    kv_GameData::Unload();
}

TEST(LevelEndTime, ElapsedSecondsAsHoursMinutesSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 59.9 stays at 59 seconds. 3723.9 splits into 3600 + 2 *
    // 60 + 3, so 01:02:03. Negative times and NaN give zero, and NaN needs care because every
    // ordered comparison with it is false.
    for (const Case& c : {Case{0.f, "00:00:00"}, Case{59.9f, "00:00:59"}, Case{3723.9f, "01:02:03"},
                          Case{-5.f, "00:00:00"}, Case{NAN, "00:00:00"}})
        EXPECT_EQ(LevelEndUi::ElapsedText(c.seconds), c.text) << c.seconds;
}

// Builds the end screen with the looks of a won level already in place, so a loss shows up as
// changed texts, background and music. Each test calls LoadLevel, then sets its statistics, then
// calls Finish.
class LevelEndScreen : public campaigntest::CampaignLevel {
protected:
    void LoadLevel(const std::string& level, bool withHonorRoad) {
        levelName = level;
        onLoaded = [this, withHonorRoad] {
            auto& e = engine::Engine::Get();
            // Without it `road` stays null and the level has no honor road to convert or receive
            // the score.
            if (withHonorRoad) road = e.CreateGameObject("HonorRoad")->AddComponent<StandInHonorRoad>();
            engine::Transform* canvas = MakeCanvas();
            vignette = Ui("Vignette", canvas);
            playerHud = Ui("PlayerHud", canvas);
            engine::GameObject* holder = Ui("LevelEnd", canvas);
            end = holder->AddComponent<LevelEndUi>();
            audio = holder->AddComponent<engine::AudioSource>();
            // Automatic playback is off, so a playing source proves that the end screen started
            // it.
            audio->playOnAwake = false;
            audio->clip = engine::AudioClip{"MissionWon", 4.f};
            engine::GameObject* root = Ui("Root", holder->transform());
            // The component sits on the holder and only this child is hidden, so the screen can
            // still react to the end of the level while it is invisible.
            end->visibilityLayer = root;
            auto text = [&](const char* name, const char* initial) {
                auto* t = Ui(name, root->transform())->AddComponent<engine::Text>();
                t->text = initial;
                return engine::Ref<engine::Text>(t);
            };
            end->titleLabel = text("Title", "COMPLETED!");
            end->titleLabelLine1 = text("TitleLine1", "MISSION");
            end->message = text("Message", "Well Done");
            end->gradeLabel = text("Grade", "");
            end->totalTime = text("Time", "");
            end->damageDealt = text("Damage", "");
            end->honorPoints = text("Honor", "");
            end->colourBg = Ui("Bg", root->transform())->AddComponent<engine::Image>();
            end->colourBg->sprite = "green_bg";
            end->redBg = "red_bg";
            end->lowHealthVingette = vignette;
            end->playerInfoHUDUI = playerHud;
            root->SetActive(false);
        };
        Load();
        Frame();
        // These values are read when the level ends, so setting them after loading but before
        // Finish is early enough.
        settings->StarRatingValues = {300, 100};
        settings->missionFailedBGM = engine::AudioClip{"MissionFailed", 6.f};
    }
    void Finish(bool won, float secondsPlayed) {
        if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) {
            timer->RoundDuration = 2700;
            // The match clock counts down, so the time played is the duration minus what is left:
            // after 10 s it stands at 2690, and 2700 - 2690 gives 10 again.
            timer->CurrentTime = 2700.f - secondsPlayed;
            timer->SetEnabled(false); // the clock stays where the level ended
        }
        // The mode has to register itself before the event is raised, because the end screen asks
        // it for the winner. Without a winning mode the level counts as lost.
        if (won) winner = engine::Engine::Get().CreateGameObject("Mode")->AddComponent<WinningMode>();
        // The argument is true for wins and losses alike. The result comes from the game mode.
        kv_MatchTimeManager::onLevelComplete.Invoke(true);
    }

    // A game-mode logic that has won.
    class WinningMode : public engine::Component, public IGameMode {
    public:
        // Registering in Awake means that adding the component is enough to install it as the
        // current mode.
        void Awake() override { kv_GameManager::Instance()->GameModeLogic = this; }
        void Initialize() override {}
        void OnFinishTime(bool) override {}
        void OnLocalPoint(int, Team) override {}
        void OnLocalPlayerKill() override {}
        void OnLocalPlayerDeath() override {}
        void OnOtherPlayerEnter(platform::NetPlayer*) override {}
        void OnOtherPlayerLeave(platform::NetPlayer*) override {}
        void OnRoomPropertiesUpdate(const platform::PropertyTable&) override {}
        bool isLocalPlayerWinner() const override { return true; }
    };

    LevelEndUi* end = nullptr;
    engine::AudioSource* audio = nullptr;
    StandInHonorRoad* road = nullptr;
    WinningMode* winner = nullptr;
    engine::GameObject *vignette = nullptr, *playerHud = nullptr;
};

TEST_F(LevelEndScreen, ALostLevelShowsFailedWithItsTimeDamageAndGrade) {
    LoadLevel("Level_Test", true);
    SetLocalStatistics(3000, 0, 1); // 3000 / 10 s = 300: grade S
    Finish(false, 10.f);
    EXPECT_TRUE(end->visibilityLayer->activeSelf());
    EXPECT_FALSE(vignette->activeSelf());
    EXPECT_FALSE(playerHud->activeSelf());
    EXPECT_EQ(end->totalTime->text, "00:00:10");
    EXPECT_EQ(end->damageDealt->text, "3000");
    EXPECT_EQ(end->gradeLabel->text, "GRADE S");
    EXPECT_EQ(end->titleLabel->text, "FAILED!");
    EXPECT_EQ(end->message->text, "You Tried");
    EXPECT_EQ(end->colourBg->sprite, "red_bg");
    EXPECT_EQ(audio->clip.name, "MissionFailed");
    EXPECT_TRUE(audio->isPlaying());
    // A lost level still earns honor: the score of 300 at 0.5 per point gives 150, well below the
    // maximum of 2000.
    EXPECT_EQ(end->honorPoints->text, "x 150");
}

TEST_F(LevelEndScreen, AWonLevelKeepsItsOwnLooksAndMusic) {
    LoadLevel("Level_Test", true);
    Finish(true, 3723.f);
    EXPECT_EQ(end->titleLabel->text, "COMPLETED!");
    EXPECT_EQ(end->message->text, "Well Done");
    EXPECT_EQ(end->colourBg->sprite, "green_bg");
    EXPECT_EQ(audio->clip.name, "MissionWon");
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(end->totalTime->text, "01:02:03");
    // No statistics were set, so the damage is 0 and so is the score, which lands below the A
    // threshold of 100.
    EXPECT_EQ(end->damageDealt->text, "0");
    EXPECT_EQ(end->gradeLabel->text, "GRADE D");
}

TEST_F(LevelEndScreen, TheHonorShownIsWhatTheRoadWillAdd) {
    struct Case {
        const char* name;
        const char* level;
        int current;
        const char* rewardCollected;
        const char* shown;
    };
    // Honor is limited to what is left below the maximum of 2000: from 1995 a score worth 40 adds
    // only 5, and from 2000 nothing. The tutorial ignores the score and pays a fixed 25, and only
    // until its reward has been collected.
    const Case cases[] = {
        {"score worth 40", "Level_Test", 0, "", "x 40"},
        {"5 below the maximum", "Level_Test", 1995, "", "x 5"},
        {"at the maximum", "Level_Test", 2000, "", "x 0"},
        {"tutorial, first time", "Level_Tutorial", 0, "", "x 25"},
        {"tutorial, reward collected", "Level_Tutorial", 0, "True", "x 0"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set between SetUp and loading, so that the value belongs to this round's platform and is
        // there when the level starts.
        platform->userData["TUTORIAL_REWARD_COLLECTED"] = c.rewardCollected;
        LoadLevel(c.level, true);
        road->current = c.current;
        SetLocalStatistics(800, 0, 1); // 800 / 10 s = 80, worth 40
        Finish(true, 10.f);
        EXPECT_EQ(end->honorPoints->text, c.shown) << c.name;
        EXPECT_EQ(end->titleLabelLine1->text, std::string(c.level) == "Level_Tutorial" ? "TRAINING" : "MISSION")
            << c.name;
        TearDown();
    }
}

TEST_F(LevelEndScreen, ContinuingOpensTheHonorRoadWithTheScore) {
    LoadLevel("Level_Test", true);
    SetLocalStatistics(800, 0, 1);
    Finish(true, 10.f);
    end->CallMethod("OnLobbyButton");
    // The road receives the raw score, 800 / 10 = 80, and not the 40 honor shown on the screen,
    // because it does the conversion itself.
    EXPECT_EQ(road->shownFor, std::vector<float>{80.f});
    EXPECT_FALSE(end->visibilityLayer->activeSelf());
    // With a road to show, continuing only swaps the panels, and the player stays in the room.
    EXPECT_TRUE(platform::NetworkClient::InRoom());
}

TEST_F(LevelEndScreen, WithoutTheHonorRoadContinuingLeavesTheRoom) {
    struct Case {
        bool shouldShow;
        bool warned;
    };
    // The missing road is worth a warning only when it was meant to be shown. The silent case runs
    // first, so no warning from the other case can be in the capture when it is checked.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SetUp();
        LoadLevel("Level_Test", false);
        end->shouldShowHonorRoadUI = c.shouldShow;
        Finish(true, 10.f);
        EXPECT_EQ(end->honorPoints->text, "x 0");
        end->OnLobbyButton();
        EXPECT_FALSE(platform::NetworkClient::InRoom()) << c.shouldShow;
        EXPECT_EQ(Debug::CapturedContains("no honor road", LogType::Warning, false), c.warned);
        TearDown();
    }
}

} // namespace

// ---------------------------------------------------------------- the shipped panels

class ShippedPanels : public campaigntest::CampaignLevel {
protected:
    void SetUp() override {
        CampaignLevel::SetUp();
        data->Copy("templates/CampaignLevelPanels.json");
        data->Copy("templates/CampaignCheckpointStar.json");
        onLoaded = [this] {
            auto& e = engine::Engine::Get();
            // The checkpoints are created before the panels, and the bar counts them to decide how
            // many stars to build.
            for (int id = 1; id <= 2; ++id)
                e.CreateGameObject("Checkpoint" + std::to_string(id))->AddComponent<CheckpointAreaTrigger>()->checkPointId = id;
            panels = engine::Instantiate("CampaignLevelPanels");
        };
        Load();
        Frame();
    }
    engine::UiDriver ui;
    engine::GameObject* panels = nullptr;
};

TEST_F(ShippedPanels, TheTemplateBuildsAndWiresEveryPanel) {
    ASSERT_NE(panels, nullptr);
    // Broken references or unknown components in the template would show up as logged errors, so
    // the captured log must hold none. The message is printed to name the culprit.
    for (const auto& entry : Debug::Captured())
        EXPECT_NE(entry.type, LogType::Error) << entry.message;
    auto* marker = ui.Get<ObjectiveMarker>("CampaignLevelPanels(Clone)/Objective");
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->Marker && marker->DistanceTxt && marker->safeArea);
    EXPECT_EQ(marker->MarkerObjectRect->gameObject()->name, "MarkerRoot");
    auto* pause = ui.Get<UI_PauseScreenUI>("PauseScreen");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->Btn_Restart && pause->Btn_Tutorial && pause->soundBtnText && pause->TutorialUI);
    auto* end = ui.Get<LevelEndUi>("LevelEnd");
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->visibilityLayer && end->colourBg && end->leftColourLine && end->rightColourLine && end->message &&
                end->gradeLabel && end->titleLabelLine1 && end->titleLabel && end->totalTime && end->damageDealt &&
                end->honorPoints);

    // The bar builds its stars one second after the start, so its list would still be empty
    // without this wait.
    RunSeconds(1.1f);
    auto* bar = ui.Get<UI_CheckpointsProgress>("CheckpointBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Checkpoints.size(), 2u);
    EXPECT_EQ(bar->Checkpoints[0]->name, "CampaignCheckpointStar(Clone)");
    // Two checkpoints plus the step for the final flag.
    EXPECT_FLOAT_EQ(bar->progressBar->maxValue, 3.f);
}

TEST_F(ShippedPanels, ThePauseAndLevelEndButtonsReachTheirActions) {
    int pauseEvents = 0;
    // The action is kept in a named variable because Remove has to be given the same one that was
    // added. It refers to a local counter, so it must be removed before the test returns.
    const kv_TouchHelper::ButtonEvent::Action counter([&] { ++pauseEvents; });
    kv_TouchHelper::OnPause.Add(counter);
    ui.Find("PauseScreen")->SetActive(true);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // Click reports whether the button could be pressed, so a covered or inactive button fails
    // here, with the driver's reason in the message.
    ASSERT_TRUE(ui.Click("PauseScreen/Resume")) << ui.CanClick("PauseScreen/Resume").reason;
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(pauseEvents, 1);
    kv_TouchHelper::OnPause.Remove(counter);
    ASSERT_TRUE(ui.Click("PauseScreen/Restart"));
    EXPECT_EQ(platform->events.back(), "settings restart zerazo");
    ui.Find("PauseScreen")->SetActive(false);

    kv_MatchTimeManager::onLevelComplete.Invoke(true);
    EXPECT_TRUE(ui.Find("LevelEnd/Root")->activeSelf());
    ASSERT_TRUE(ui.Click("LevelEnd/Root/Continue")) << ui.CanClick("LevelEnd/Root/Continue").reason;
    EXPECT_FALSE(platform::NetworkClient::InRoom()); // no honor road: back to the menu
}
