/*
 * Plays small levels through the brawler mode and checks how a round is won, lost, ended and
 * paused. LoadLevel creates the mode, the stub panels and the bots, then runs to the first playing
 * frame, where the win condition counts its enemies. Die reports a death, which the mode judges on
 * its next frame, and the recorded events show what the round raised and how often. The last suite
 * sends application pauses instead of deaths.
 */
#include <gtest/gtest.h>

#include "CampTestSupport.h"
#include "ai/kv_AIShooterAgent.h"
#include "campaign/LevelPanelHooks.h"
#include "campaign/WinConditions.h"
#include "campaign/kv_BrawlerMode.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"

using camptest::CampLevel;

namespace {

// The level's checkpoint bar and in-level UI as far as the mode and the room menu use them.
class TestPanels : public engine::Component, public ICheckpointsProgressBar, public IPauseMenuState, public IMatchHud {
public:
    bool pauseOpen = false;
    int missionsCleared = 0;

    void OnClearingMission() override { ++missionsCleared; }
    bool isPauseMenuActive() const override { return pauseOpen; }
    // Flips the state whatever the argument says, so a toggle sent to a menu that is already open
    // would close it and fail the already-open pause case.
    bool TogglePauseMenu(bool) override { return pauseOpen = !pauseOpen; }
    void SetPlayerHudVisible(bool) override {}
    void FadeFromBlack() override {}
    void StartFinalFade() override {}
    bool IsSettingsMenuOpen() const override { return false; }
    void SaveAndCloseSettingsMenu() override {}
    void ShowScoreboard(bool) override {}
    void ShowAutoTeamPanel(bool) override {}
    void ShowMatchInformation() override {}
    void ShowKillFeedMessage(const std::string&, bool) override {}
    void SetTimeText(const std::string&) override {}
    void ShowCountdown(int) override {}
    void ShowResults() override {}
    void SetRoomCameraActive(bool) override {}
};

// The level with the brawler mode, its panels and two enemies.
class BrawlerLevel : public CampLevel {
protected:
    // The extra frame after play begins is the one in which the mode arms its win condition, so
    // tests can read it straight away. With 0 enemies the level holds just the mode and its
    // panels.
    void LoadLevel(int enemies = 2) {
        LoadWith([this, enemies] {
            mode = AddMode();
            panels = engine::Engine::Get().CreateGameObject("Panels")->AddComponent<TestPanels>();
            for (int i = 0; i < enemies; ++i) bots.push_back(AddBot("Bot_" + std::to_string(i), 1, 100));
        });
        RunUntilPlaying();
        Frame();
    }
    // The flag is set before the call so that whatever OnDeath reaches already finds the bot dead.
    static void Die(kv_AIShooterAgent* bot) {
        bot->death = true;
        bot->OnDeath();
    }
    MatchState State() const { return kv_GameManager::Instance()->GameMatchState; }

    kv_BrawlerMode* mode = nullptr;
    TestPanels* panels = nullptr;
    std::vector<kv_AIShooterAgent*> bots;
};

} // namespace

TEST_F(BrawlerLevel, RegistersAsTheBrawlerLogicAndArmsAtTheFirstPlayingFrame) {
    LoadLevel();
    EXPECT_EQ(kv_GameManager::Instance()->GameModeLogic.get(), mode);
    EXPECT_TRUE(mode->isInitialized);
    ASSERT_EQ(mode->winConditionEvents.size(), 1u);
    auto* condition = dynamic_cast<WinConditionEvent_KilledAllEnemies*>(mode->winConditionEvents[0].get());
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(condition->totalEnemies, 2);
    ASSERT_NE(mode->gameWinCheckSystem, nullptr);
    EXPECT_FALSE(mode->isLocalPlayerWinner());
}

TEST_F(BrawlerLevel, EnemiesRemovedByTheSavedProgressAreNotAwaited) {
    LoadWith([this] {
        mode = AddMode();
        for (int i = 0; i < 3; ++i) bots.push_back(AddBot("Bot_" + std::to_string(i), 1, 100));
        // Removed at start without a death, as the saved progress has it dead.
        engine::Component::Destroy(bots[2]->gameObject());
    });
    RunUntilPlaying();
    Frame();
    auto* condition = dynamic_cast<WinConditionEvent_KilledAllEnemies*>(mode->winConditionEvents.at(0).get());
    ASSERT_NE(condition, nullptr);
    // Three bots were created but one was gone before the count, so the total is 2. Had it been 3,
    // the two deaths below would not reach it and the level could not be won.
    EXPECT_EQ(condition->totalEnemies, 2);
    Die(bots[0]);
    Die(bots[1]);
    Frame();
    EXPECT_TRUE(mode->isLocalPlayerWinner());
}

TEST_F(BrawlerLevel, KillingTheLastEnemyWinsAndEndsTheLevelTwoSecondsLaterOnce) {
    LoadLevel();
    Die(bots[0]);
    Frame();
    EXPECT_EQ(events->gameOvers, 0);
    EXPECT_EQ(State(), MatchState::Playing);

    Die(bots[1]);
    EXPECT_EQ(events->gameOvers, 0); // decided at the mode's next frame
    Frame();
    EXPECT_EQ(events->gameOvers, 1);
    EXPECT_EQ(panels->missionsCleared, 1);
    EXPECT_EQ(State(), MatchState::Finishing);
    EXPECT_TRUE(mode->isLocalPlayerWinner());
    EXPECT_TRUE(kv_MatchTimeManager::Instance()->Pause);

    // 1.9 and then 0.2 seconds put the two checks on either side of the two-second mark. The
    // further 5 seconds give a second completion time to show up in the list, which must still
    // hold one entry.
    RunSeconds(1.9f);
    EXPECT_TRUE(events->levelComplete.empty());
    RunSeconds(0.2f);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true});
    RunSeconds(5.f);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true});
    EXPECT_EQ(events->gameOvers, 1); // Finishing: the win check never fires again
    EXPECT_FLOAT_EQ(mode->m_countdown, kv_BrawlerMode::CountdownStart);
    EXPECT_TRUE(mode->isLocalPlayerWinner());
}

TEST_F(BrawlerLevel, FinalCountdownWaitsWhileACutSceneHoldsTimeStill) {
    LoadLevel();
    Die(bots[0]);
    Die(bots[1]);
    Frame();
    ASSERT_EQ(events->gameOvers, 1);
    engine::Time::SetTimeScale(0.f);
    // Ten seconds of frames would outlast the countdown five times over. With the time scale at
    // zero none of it counts, so the full two seconds are still due once the scale is back at 1.
    RunSeconds(10.f);
    EXPECT_TRUE(events->levelComplete.empty());
    engine::Time::SetTimeScale(1.f);
    RunSeconds(1.9f);
    EXPECT_TRUE(events->levelComplete.empty());
    RunSeconds(0.2f);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true});
}

TEST_F(BrawlerLevel, RunningOutOfTimeLosesThroughTheMatchTimer) {
    // Set before the level loads. A 10 second round is still open after 9 seconds; after 13, the
    // round and the two-second countdown, 12 together, are both over.
    settings->BrawlerModeDuration = 10;
    LoadLevel();
    Die(bots[0]);
    RunSeconds(9.f);
    EXPECT_TRUE(events->levelComplete.empty());
    RunSeconds(4.f);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true}); // shown, whatever the outcome
    EXPECT_EQ(events->gameOvers, 1);
    EXPECT_FALSE(mode->isLocalPlayerWinner());
    EXPECT_FALSE(mode->allEnemiesEliminated);
    // The last enemy falling after the round ended changes nothing.
    Die(bots[1]);
    // Longer than the two-second countdown, so a completion started by this late death would have
    // been raised by now.
    RunSeconds(3.f);
    EXPECT_FALSE(mode->isLocalPlayerWinner());
    EXPECT_EQ(events->levelComplete.size(), 1u);
}

TEST_F(BrawlerLevel, LevelWithoutEnemiesIsNeverWon) {
    LoadLevel(0);
    // With no bots the condition logs an error instead of taking zero kills out of zero for a win.
    EXPECT_TRUE(engine::Debug::CapturedContains(WinConditionEvent_KilledAllEnemies::NoBotsError, engine::LogType::Error, false));
    RunSeconds(5.f);
    EXPECT_EQ(events->gameOvers, 0);
    EXPECT_FALSE(mode->isLocalPlayerWinner());
    EXPECT_EQ(State(), MatchState::Playing);
}

// The first two flags set the scene; the last two are what the pause must leave behind.
struct PauseCase {
    const char* label;
    bool menuOpenBefore;
    bool levelFinished; // the room menu refuses to open
    bool menuOpenAfter;
    bool timeStopped;
};

class ApplicationPause : public BrawlerLevel, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ApplicationPause, PausesOnlyWhenThePauseMenuActuallyOpened) {
    LoadLevel();
    kv_GameManager::Instance()->EnterInGamePlay = true;
    // Written straight into the stub, so opening the menu this way stops no time. That is why the
    // already-open case expects time to keep running: the pause finds the menu open and leaves
    // both alone.
    panels->pauseOpen = GetParam().menuOpenBefore;
    kv_RoomMenu::Instance()->isFinish = GetParam().levelFinished;
    engine::Engine::Get().SendApplicationPause(true);
    EXPECT_EQ(panels->pauseOpen, GetParam().menuOpenAfter);
    EXPECT_EQ(engine::Time::timeScale() == 0.f, GetParam().timeStopped);
    EXPECT_EQ(kv_MatchTimeManager::Instance()->Pause, GetParam().timeStopped);

    // Coming back does nothing: the player resumes from the menu.
    engine::Engine::Get().SendApplicationPause(false);
    EXPECT_EQ(panels->pauseOpen, GetParam().menuOpenAfter);
    EXPECT_EQ(engine::Time::timeScale() == 0.f, GetParam().timeStopped);
}

INSTANTIATE_TEST_SUITE_P(Menu, ApplicationPause,
                         ::testing::Values(PauseCase{"opens_and_stops_time", false, false, true, true},
                                           PauseCase{"already_open_stays_open", true, false, true, false},
                                           PauseCase{"refused_keeps_time_running", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });
