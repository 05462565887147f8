// The match layer's pieces on the test level: the offline room's conditions, game-mode
// registration, match state and pause, spawning and the actor list, the team choice, the
// match timer's rules, the room menu, and the kit's room-property helpers.
#include <gtest/gtest.h>

#include "MatchTestSupport.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/match/kv_RoomSettings.h"
#include "framework/match/kv_SpawnPoint.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/utils/CampaignScore.h"
#include "platform/network/NetworkClient.h"

using namespace engine;
using platform::GetProperty;
using platform::NetworkClient;

namespace {

class Match : public matchtest::MatchLevel {
protected:
    kv_GameManager* GM() { return kv_GameManager::Instance(); }
    kv_MatchTimeManager* Timer() { return kv_MatchTimeManager::Instance(); }
    // Loads and lets the player spawn.
    void Play() {
        Load();
        Frame();
    }
};

// ---------------------------------------------------------------- offline room and modes

TEST_F(Match, WithOfflineModeOffTheLevelHasNoRoomAndReturnsToTheMenu) {
    data->offlineMode = false;
    Load();
    EXPECT_FALSE(NetworkClient::InRoom());
    EXPECT_FALSE(NetworkClient::IsConnected());
    EXPECT_EQ(kv_RoomBehaviour::CurrentGameMode(), GameMode::BRAWLER);
    EXPECT_EQ(GM()->GetGameMode(), GameMode::BRAWLER);
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

TEST_F(Match, OnlyOneLogicOfTheRunningModeRegisters) {
    Load();
    // An inactive object: the stand-in does not register itself, the test does.
    GameObject* holder = CreateGameObject("Other");
    holder->SetActive(false);
    auto* other = holder->AddComponent<matchtest::TestMode>();
    struct Case {
        GameMode mode;
        bool logsError;
    };
    for (const Case& c : {Case{GameMode::TDM, false}, Case{GameMode::BRAWLER, true}}) {
        Debug::ClearCapture();
        EXPECT_FALSE(GM()->IsGameMode(c.mode, other)) << GameModeName(c.mode);
        EXPECT_EQ(Debug::CapturedContains("A GameMode has been assigned before, only 1 game mode can be assigned per match.",
                                          LogType::Error, false),
                  c.logsError);
        EXPECT_EQ(GM()->GameModeLogic.get(), mode);
    }
}

TEST_F(Match, ALevelWithoutALogicWarnsAndSkipsTheForwards) {
    withMode = false;
    Play();
    EXPECT_TRUE(Debug::CapturedContains("No Game Mode has been assigned yet!", LogType::Warning, false));
    GM()->OnLocalPlayerKill();
    GM()->OnGameTimeFinish(true);
    EXPECT_TRUE(GM()->GameFinish);
    EXPECT_FALSE(GM()->isLocalPlayerWinner());
}

TEST_F(Match, TheLogicHearsRoomAndDeathEventsUntilTheManagerGoesAway) {
    Load();
    mode->calls.clear();
    NetworkClient::CurrentRoom()->SetCustomProperties({{"x", 1}});
    kv_EventHandler::PlayerLocalDeathEvent();
    GM()->SetPoint(3, Team::Team1);
    GM()->OnLocalPlayerKill();
    mode->winner = true;
    EXPECT_TRUE(GM()->isLocalPlayerWinner());
    EXPECT_EQ(mode->calls, (std::vector<std::string>{"OnRoomPropertiesUpdate x", "OnLocalPlayerDeath", "OnLocalPoint 3",
                                                    "OnLocalPlayerKill"}));

    mode->calls.clear();
    Engine::Get().DestroyImmediate(GM()->gameObject());
    kv_EventHandler::PlayerLocalDeathEvent();
    NetworkClient::CurrentRoom()->SetCustomProperties({{"y", 1}});
    EXPECT_TRUE(mode->calls.empty());
}

TEST_F(Match, ADestroyedLogicIsNeverCalled) {
    Load();
    Engine::Get().DestroyImmediate(mode->gameObject());
    mode = nullptr;
    kv_EventHandler::PlayerLocalDeathEvent(); // would be a call into a destroyed mode
    EXPECT_FALSE(GM()->GameModeLogic);
}

TEST_F(Match, StateChangesGoThroughTheRemoteCallAndPauseFreezesTheClock) {
    Play();
    GM()->SetGameState(MatchState::Waiting);
    EXPECT_EQ(GM()->GameMatchState, MatchState::Waiting);

    std::vector<bool> paused;
    auto* listener = CreateGameObject("Pause listener");
    Velqo::Framework::Events::Callback<bool> heard(listener, [&](bool p) { paused.push_back(p); });
    kv_EventHandler::OnGamePause.Add(heard);

    Frame(5);
    const std::string label = ui->timeText;
    const float left = Timer()->CurrentTime;
    GM()->PauseGame(true);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(Timer()->Pause);
    RunSeconds(3.f);
    EXPECT_EQ(Timer()->CurrentTime, left);
    EXPECT_EQ(ui->timeText, label);
    GM()->PauseGame(false);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(Timer()->Pause);
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
}

TEST_F(Match, ADisconnectionSendsThePlayerToTheDisconnectScene) {
    Load();
    NetworkClient::Disconnect();
    EXPECT_TRUE(Debug::CapturedContains("Clean up a bit after server quit, cause: DisconnectByClientLogic"));
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

// ---------------------------------------------------------------- spawning and actors

TEST_F(Match, WithoutASpawnPointTheSpawnIsRefused) {
    Load();
    GameObject::Find("SpawnPoint")->SetActive(false); // unregisters the only point
    Frame();
    EXPECT_FALSE(GM()->LocalPlayer);
    EXPECT_TRUE(Debug::CapturedContains("there is no spawn point for team Team1", LogType::Error, false));
    EXPECT_EQ(events->spawns, 0);
}

TEST_F(Match, ASpawnAfterTheRoundFinishedShowsTheRoomCameraInstead) {
    Play();
    Ref<GameObject> first = GM()->LocalPlayer;
    GM()->GameFinish = true;
    EXPECT_FALSE(GM()->SpawnPlayer(Team::Team1));
    EXPECT_EQ(ui->calls.back(), "room camera on");
    Frame();
    EXPECT_FALSE(first); // the previous player was removed
}

TEST_F(Match, RespawningReplacesThePreviousPlayer) {
    Play();
    Ref<GameObject> first = GM()->LocalPlayer;
    ASSERT_TRUE(GM()->SpawnPlayer(Team::Team1));
    Ref<GameObject> second = GM()->LocalPlayer;
    Frame();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(events->spawns, 2);
}

TEST_F(Match, TheActorListFollowsSpawnsAndDepartures) {
    Load();
    kv_GameManager* gm = GM();
    GameObject* body = CreateGameObject("Bot_1");
    body->AddComponent<platform::NetworkView>();
    auto record = std::make_shared<ORVOPlayer>();
    record->Name = "Bot_1";
    record->Actor = body->transform();

    kv_EventHandler::OnRemoteActorChange("Bot_1", nullptr, true); // no actor data
    EXPECT_TRUE(Debug::CapturedContains("Actor data for Bot_1 has not been build yet.", LogType::Warning, false));
    EXPECT_TRUE(gm->OthersActorsInScene.empty());

    kv_EventHandler::OnRemoteActorChange("Bot_1", record, true);
    ASSERT_EQ(gm->FindActor("Bot_1"), record);
    EXPECT_EQ(record->ActorView.get(), body->GetComponent<platform::NetworkView>()); // taken from its object
    EXPECT_EQ(gm->FindActor(body->GetComponent<platform::NetworkView>()), record);

    kv_EventHandler::OnRemoteActorChange("Bot_1", nullptr, false); // its object still exists
    EXPECT_TRUE(record->isAlive);
    Engine::Get().DestroyImmediate(body);
    kv_EventHandler::OnRemoteActorChange("Bot_1", nullptr, false);
    EXPECT_FALSE(record->isAlive);
    kv_EventHandler::OnRemoteActorChange("Bot_1", nullptr, true);
    EXPECT_TRUE(record->isAlive);

    auto replacement = std::make_shared<ORVOPlayer>();
    replacement->Name = "Bot_1";
    kv_EventHandler::OnRemoteActorChange("Bot_1", replacement, true);
    EXPECT_EQ(gm->FindActor("Bot_1"), replacement);
    EXPECT_EQ(gm->OthersActorsInScene.size(), 1u);

    EXPECT_EQ(gm->GetORVOPlayer("Offline Player"), gm->LocalActor);
    EXPECT_EQ(gm->GetORVOPlayer("Nobody"), nullptr);
    kv_GameManager::SetLocalAlive(false);
    EXPECT_FALSE(kv_GameManager::isLocalAlive());
}

TEST_F(Match, WhenTheModeWaitsForTheRoundsEndTheTeamIsOnlyRecorded) {
    data->gameModes[0].onRoundStartedSpawn = GameModesEnabled::OnRoundStartedSpawn::WaitUntilRoundFinish;
    std::vector<Team> waited;
    beforeStart = [&] { kv_RoomMenu::Instance()->onWaitUntilRoundFinish = [&](Team t) { waited.push_back(t); }; };
    Play();
    EXPECT_FALSE(GM()->LocalPlayer);
    EXPECT_EQ(waited, std::vector<Team>{Team::Team1});
    EXPECT_EQ(GM()->LocalPlayerTeam, Team::Team1);
    EXPECT_TRUE(kv_GameManager::Joined);
}

TEST_F(Match, TheRoomResetClearsThePlayersMatchProperties) {
    Load();
    NetworkClient::LocalPlayer()->SetCustomProperties({{"Kills", 4}, {"Score", 9}});
    kv_RoomSettings::Instance()->ResetRoom();
    const auto& p = NetworkClient::LocalPlayer()->CustomProperties();
    for (const char* key : {"Kills", "Deaths", "Score"}) EXPECT_EQ(GetProperty<int>(p, key), 0) << key;
    EXPECT_EQ(GetProperty<std::string>(p, "Team"), "None");
    EXPECT_EQ(GetProperty<std::string>(p, "UserRole"), "");
}

// ---------------------------------------------------------------- the match timer

TEST_F(Match, TheLabelStartsAtTheRoundLessTheSavedTime) {
    withProgress = true;
    beforeStart = [this] { progress->lastCheckpointTime = 600.f; };
    Play();
    EXPECT_EQ(ui->timeText, "35:00");
}

TEST_F(Match, RestingForTenSecondsTakesThirtyOffTheClock) {
    Play();
    const float before = Timer()->CurrentTime;
    RestingEvents::OnRestingStarted.Invoke();
    EXPECT_TRUE(Timer()->isPlayerResting);
    EXPECT_EQ(ui->calls.back(), "campfire");
    RunSeconds(10.f);
    RestingEvents::OnRestingCompleted.Invoke();
    EXPECT_NEAR(before - Timer()->CurrentTime, 30.f, 0.05f);
    const float after = Timer()->CurrentTime;
    RunSeconds(1.f);
    EXPECT_NEAR(after - Timer()->CurrentTime, 1.f, 0.03f);
}

TEST_F(Match, ARoundAlreadyOverReBasesUntilSevenSecondsHavePassed) {
    withProgress = true;
    beforeStart = [this] { progress->lastCheckpointTime = 2700.f; }; // nothing left
    Play();
    RunSeconds(5.f);
    EXPECT_FALSE(Timer()->isFinish);
    EXPECT_NEAR(Timer()->m_Reference, Time::time(), 0.03f); // re-based every step
    RunSeconds(2.f);
    EXPECT_TRUE(Timer()->isFinish);
    EXPECT_GT(Time::timeSinceLevelLoad(), 7.f);
    EXPECT_LT(Time::timeSinceLevelLoad(), 7.1f);
}

TEST_F(Match, TheRoomClosesThirtySecondsBeforeTheEnd) {
    withProgress = true;
    beforeStart = [this] { progress->lastCheckpointTime = 2660.f; };
    Play();
    RunSeconds(9.f);
    EXPECT_TRUE(NetworkClient::CurrentRoom()->IsOpen());
    RunSeconds(1.5f);
    EXPECT_FALSE(NetworkClient::CurrentRoom()->IsOpen());
    EXPECT_FALSE(NetworkClient::CurrentRoom()->IsVisible());
}

TEST_F(Match, AWonLevelReportsItsHonorAndCompletesTheLevel) {
    withProgress = true;
    MatchHooks::HonorFromScore() = [](float score) { return score * 0.025f; };
    beforeStart = [this] {
        progress->lastCheckpoint = 2;
        progress->campId = 5;
        progress->kills = {{"Soldier", 9}, {"Major", 2}};
        progress->respawns = 1;
    };
    Play();
    RunSeconds(10.f);
    NetworkClient::LocalPlayer()->SetCustomProperties({{"HighestHitStreak", 4}, {"DamageDealt", 500}, {"DamageTaken", 0}});
    Timer()->FinishGame(true);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true});
    ASSERT_EQ(ui->reports.size(), 1u);
    const MissionReport& r = ui->reports[0];
    EXPECT_EQ(ui->calls.back(), "mission success");
    EXPECT_EQ(r.lastCheckpoint, 2);
    EXPECT_EQ(r.campId, 5);
    EXPECT_EQ(r.kills, (std::vector<std::pair<std::string, int>>{{"Soldier", 9}, {"Major", 2}}));
    const float elapsed = 2700.f - Timer()->CurrentTime;
    const int score = kv_Extensions::GetPlayerScore(NetworkClient::LocalPlayer());
    EXPECT_EQ(score, Velqo::Utils::CampaignScore(elapsed, 1, 4, 500, 0));
    EXPECT_NEAR(score, 200, 1); // (4 x 500 - 0) / 1 / ~10 s
    EXPECT_EQ(r.honor, static_cast<int>(score * 0.025f));
}

// ---------------------------------------------------------------- room menu

TEST_F(Match, PauseIsIgnoredUntilThePlayerHasSpawnedAndAfterTheRoundEnds) {
    Load();
    kv_RoomMenu* menu = kv_RoomMenu::Instance();
    menu->OnPause();
    EXPECT_FALSE(ui->Saw("pause open"));
    Frame();
    EXPECT_TRUE(ui->Saw("hud on"));
    menu->OnPause();
    EXPECT_EQ(ui->calls.back(), "crosshair off");
    EXPECT_TRUE(ui->pauseOpen);
    menu->OnPause();
    EXPECT_FALSE(ui->pauseOpen);
    menu->isFinish = true;
    menu->OnPause();
    EXPECT_FALSE(ui->pauseOpen);
}

TEST_F(Match, LeavingTheRoomStopsTheTimerAndFadesOut) {
    Play();
    kv_RoomMenu::Instance()->LeftOfRoom();
    EXPECT_FALSE(NetworkClient::InRoom());
    EXPECT_TRUE(Debug::CapturedContains("Local client left the room"));
    EXPECT_FALSE(NetworkClient::IsMessageQueueRunning());
    EXPECT_FALSE(Timer()->enabled());
    EXPECT_EQ(ui->calls.back(), "final fade");
    const float left = Timer()->CurrentTime;
    RunSeconds(1.f);
    EXPECT_EQ(Timer()->CurrentTime, left);
}

TEST_F(Match, ALevelLoadedAfterItsRoomWasLeftGetsANewRoom) {
    Play();
    kv_RoomMenu::Instance()->LeftOfRoom();
    ASSERT_FALSE(NetworkClient::InRoom());
    SceneManager::LoadScene("MatchTest"); // straight to the next level, without the menu
    Frame(2);
    EXPECT_TRUE(NetworkClient::InRoom());
    EXPECT_TRUE(NetworkClient::IsMessageQueueRunning());
    ASSERT_NE(GM(), nullptr);
    EXPECT_TRUE(GM()->LocalPlayer);
}

// ---------------------------------------------------------------- room-property helpers

class RoomHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        kv_GameData::Unload();
        NetworkClient::SetOfflineMode(true);
        platform::RoomOptions options;
        options.CustomRoomProperties = {{"rGm", std::string("TDM")}};
        NetworkClient::CreateRoom("R", options);
    }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(RoomHelpers, ScoresAndTeams) {
    platform::NetPlayer* me = NetworkClient::LocalPlayer();
    EXPECT_EQ(kv_Extensions::GetPlayerScore(me), 0);
    me->SetCustomProperties({{"Score", 7}});
    EXPECT_EQ(kv_Extensions::GetPlayerScore(me), 7); // outside BRAWLER: the property

    struct TeamCase {
        const char* value;
        Team team;
    };
    for (const TeamCase& c : {TeamCase{"Team1", Team::Team1}, TeamCase{"Team2", Team::Team2}, TeamCase{"All", Team::All},
                              TeamCase{"AI", Team::None}, TeamCase{"", Team::None}}) {
        me->SetCustomProperties({{"Team", std::string(c.value)}});
        EXPECT_EQ(kv_Extensions::GetPlayerTeam(me), c.team) << c.value;
    }
    EXPECT_EQ(kv_Extensions::GetPlayerTeam(nullptr), Team::None);

    platform::NetRoom* room = NetworkClient::CurrentRoom();
    kv_Extensions::SetTeamScore(room, Team::Team1, 5);
    kv_Extensions::SetTeamScore(room, Team::Team1, 2);
    kv_Extensions::SetTeamScore(room, Team::All, 9); // not scored
    EXPECT_EQ(kv_Extensions::GetRoomScore(room, Team::Team1), 7);
    EXPECT_EQ(kv_Extensions::GetRoomScore(room, Team::Team2), 0);
    EXPECT_EQ(kv_Extensions::GetRoomScore(room, Team::All), 0);
    EXPECT_EQ(GetProperty<int>(room->CustomProperties(), "rTs1"), 7);
}

TEST_F(RoomHelpers, TeamNamesAndColours) {
    EXPECT_EQ(kv_Extensions::GetTeamName(Team::Team1), "Team1");
    EXPECT_EQ(kv_Extensions::GetTeamName(Team::All), "Solo");
    EXPECT_EQ(kv_Extensions::GetTeamColor(Team::Team1), (Color{0.f, 0.f, 1.f, 1.f}));
    EXPECT_EQ(kv_Extensions::GetTeamColor(Team::Team2, 0.5f), (Color{0.f, 1.f, 0.f, 0.5f}));
    EXPECT_EQ(kv_Extensions::GetTeamColor(Team::All), Color::white());
}

TEST_F(RoomHelpers, CampaignScoreIsZeroBeforeTimeHasPassedOrWhenNegative) {
    // Outside a room the mode is BRAWLER, and without a timer no time has elapsed.
    NetworkClient::LeaveRoom();
    NetworkClient::LocalPlayer()->SetCustomProperties({{"DamageDealt", 100}});
    EXPECT_EQ(kv_Extensions::GetPlayerScore(NetworkClient::LocalPlayer()), 0);
}

TEST_F(RoomHelpers, InvokeAfterRunsOnceAfterItsTime) {
    Engine::Get().CreateScene("S", 0);
    auto* host = CreateGameObject("Host")->AddComponent<kv_SpawnPoint>();
    int runs = 0;
    kv_Extensions::InvokeAfter(host, 0.5f, [&] { ++runs; });
    Engine::Get().Run(0.4f, 0.02f);
    EXPECT_EQ(runs, 0);
    Engine::Get().Run(0.5f, 0.02f);
    EXPECT_EQ(runs, 1);
}

} // namespace
