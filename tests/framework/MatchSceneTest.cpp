// The level spine end to end on the test scene: the level loads into an offline room, the
// BRAWLER logic registers, the player spawns on the next frame, and the timer runs the
// round down to the level-complete callback.
#include <gtest/gtest.h>

#include "MatchTestSupport.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomSettings.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetworkClient.h"

using namespace engine;
using platform::GetProperty;
using platform::NetworkClient;

namespace {

class MatchScene : public matchtest::MatchLevel {};

TEST_F(MatchScene, TheLevelLoadsIntoAnOfflineRoomWithItsProperties) {
    Load();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MatchTest");
    EXPECT_TRUE(NetworkClient::OfflineMode());
    EXPECT_TRUE(Debug::CapturedContains("Offline Connected to Master"));
    ASSERT_TRUE(NetworkClient::InRoom());
    EXPECT_EQ(NetworkClient::NickName(), "Offline Player");
    const platform::NetRoom* room = NetworkClient::CurrentRoom();
    EXPECT_EQ(room->Name(), "Offline Room");
    EXPECT_TRUE(room->IsOpen());
    EXPECT_TRUE(room->IsVisible());
    EXPECT_EQ(room->MaxPlayers(), 1);
    const auto& p = room->CustomProperties();
    EXPECT_EQ(GetProperty<int>(p, "rTr"), 9989);
    EXPECT_EQ(GetProperty<std::string>(p, "rGm"), "BRAWLER");
    EXPECT_EQ(GetProperty<std::string>(p, "rLn"), "Level_08");
    EXPECT_EQ(GetProperty<std::string>(p, "rCsn"), "Level 08");
    EXPECT_EQ(GetProperty<int>(p, "rGpr"), static_cast<int>(RoundStyle::OneMacht));
    EXPECT_EQ(GetProperty<bool>(p, "rAt"), false);
    EXPECT_EQ(GetProperty<int>(p, "rG"), 100);
    EXPECT_EQ(GetProperty<bool>(p, "rFf"), false);
    EXPECT_EQ(GetProperty<int>(p, "rMp"), 1000);
    EXPECT_EQ(GetProperty<std::string>(p, "rPsw"), "");
    EXPECT_EQ(GetProperty<bool>(p, "rWb"), false);
    // The room settings reset the scores; the timer wrote its state and reference time.
    EXPECT_EQ(GetProperty<int>(p, "rTs1"), 0);
    EXPECT_EQ(GetProperty<int>(p, "rTs2"), 0);
    EXPECT_EQ(GetProperty<int>(p, "rTs"), static_cast<int>(RoomTimeState::Started));
    EXPECT_TRUE(GetProperty<float>(p, kv_MatchTimeManager::StartTimeKey).has_value());
}

TEST_F(MatchScene, TheBrawlerLogicRegistersAndTheMatchIsPlayingBeforeThePlayerSpawns) {
    Load();
    kv_GameManager* gm = kv_GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(mode->accepted);
    EXPECT_EQ(gm->GameModeLogic.get(), mode);
    EXPECT_TRUE(Debug::CapturedContains("Game Mode: Brawler"));
    EXPECT_EQ(gm->GameMatchState, MatchState::Playing);
    EXPECT_EQ(events->matchStarts, 1);
    EXPECT_FALSE(gm->LocalPlayer); // not in the load frame
    EXPECT_EQ(events->spawns, 0);
}

TEST_F(MatchScene, ThePlayerSpawnsOnTheNextFrameAtTheSpawnPoint) {
    Load();
    Frame();
    kv_GameManager* gm = kv_GameManager::Instance();
    ASSERT_TRUE(gm->LocalPlayer);
    EXPECT_EQ(gm->LocalPlayer->name, "MatchTestPlayer(Clone)");
    EXPECT_EQ(events->spawns, 1);
    const glm::vec3 at = gm->LocalPlayer->transform()->position();
    EXPECT_FLOAT_EQ(at.y, 0.55f);
    EXPECT_LE(glm::length(glm::vec2(at.x - 10.f, at.z - 5.f)), 2.f); // within SpawnSpace
    EXPECT_NEAR(gm->LocalPlayer->transform()->eulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(gm->LocalPlayerTeam, Team::Team1);
    EXPECT_EQ(GetProperty<std::string>(NetworkClient::LocalPlayer()->CustomProperties(), PropertiesKeys::TeamKey), "Team1");
    auto* view = gm->LocalPlayer->GetComponent<platform::NetworkView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsMine());
    EXPECT_EQ(std::any_cast<int>(view->InstantiationData().at(0)), static_cast<int>(Team::Team1));
    EXPECT_EQ(kv_GameManager::LocalPlayerViewID, view->ViewID);
    EXPECT_EQ(gm->LocalActor->Actor.get(), gm->LocalPlayer->transform());
    EXPECT_TRUE(kv_GameManager::Joined);
    EXPECT_TRUE(gm->EnterInGamePlay);
    EXPECT_TRUE(ui->Saw("match info"));
    EXPECT_TRUE(ui->Saw("feed JoinIn Team1"));
    EXPECT_TRUE(ui->Saw("fade in"));
}

TEST_F(MatchScene, WithSavedProgressThePlayerSpawnsAtTheCheckpointAndTheCamerasTakeItsYaw) {
    withProgress = true;
    beforeStart = [this] {
        progress->canUse = true;
        progress->spawnPosition = {-4.f, 2.f, 7.f};
        progress->spawnRotation = EulerToQuat({0.f, 135.f, 0.f});
    };
    Load();
    Frame();
    kv_GameManager* gm = kv_GameManager::Instance();
    ASSERT_TRUE(gm->LocalPlayer);
    const glm::vec3 at = gm->LocalPlayer->transform()->position();
    EXPECT_NEAR(at.x, -4.f, 1e-4f);
    EXPECT_NEAR(at.y, 2.5f, 1e-4f);
    EXPECT_NEAR(at.z, 7.f, 1e-4f);
    EXPECT_NEAR(ui->yaw, 135.f, 1e-3f);
    EXPECT_NEAR(gm->LocalPlayer->transform()->eulerAngles().y, 90.f, 1e-3f); // its own rotation stays as spawned
}

TEST_F(MatchScene, TheTimerCountsDownFromTheRoundLessTheSpentTimeAndEndsTheLevel) {
    withProgress = true;
    beforeStart = [this] { progress->lastCheckpointTime = 2660.f; }; // 40 s left of 2700
    Load();
    Frame();
    kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    EXPECT_EQ(timer->RoundDuration, 2700);
    EXPECT_EQ(ui->timeText, "00:40");
    RunSeconds(10.f);
    EXPECT_EQ(ui->timeText, "00:30");
    EXPECT_NEAR(timer->CurrentTime, 29.98f, 0.03f);

    RunSeconds(29.9f);
    EXPECT_FALSE(timer->isFinish);
    RunSeconds(0.2f);
    ASSERT_TRUE(timer->isFinish);
    EXPECT_EQ(timer->CurrentTime, 0.f);
    EXPECT_EQ(events->roundEnds, 1);
    EXPECT_EQ(mode->calls.back(), "OnFinishTime over");
    EXPECT_EQ(kv_GameManager::Instance()->GameMatchState, MatchState::Finishing);
    EXPECT_TRUE(ui->Saw("countdown 2"));

    RunSeconds(1.1f);
    EXPECT_TRUE(ui->Saw("countdown 1"));
    EXPECT_EQ(events->gameOvers, 0);
    EXPECT_TRUE(events->levelComplete.empty());
    RunSeconds(1.f); // 2 s after the round ended
    EXPECT_EQ(events->gameOvers, 1);
    EXPECT_EQ(events->levelComplete, std::vector<bool>{true});
    ASSERT_EQ(ui->reports.size(), 1u);
    EXPECT_EQ(ui->calls.back(), "mission failed");
    EXPECT_EQ(ui->reports[0].missionId, "zerazo");
    EXPECT_EQ(ui->reports[0].timeText, "00:01");

    RunSeconds(3.f); // the countdown has stopped
    EXPECT_EQ(events->levelComplete.size(), 1u);
    EXPECT_EQ(timer->m_countdown, 2);
}

} // namespace
