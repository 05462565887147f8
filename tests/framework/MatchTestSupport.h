#pragma once
// Shared pieces of the match-layer tests: a private data root holding copies of the
// shipped files a test names (plus anything it writes), and stand-ins for the later
// subsystems the match layer calls through its interfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/match/IGameMode.h"
#include "framework/match/MatchHooks.h"
#include "framework/settings/kv_GameData.h"

namespace matchtest {

// A data root of its own for one test; restores the repository's root when it ends.
class DataRoot {
public:
    DataRoot();
    ~DataRoot();
    // Copies data/<relative> from the repository.
    void Copy(const std::string& relative);
    void Write(const std::string& relative, const std::string& text);
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

// A game-mode logic that registers itself for BRAWLER when it wakes, as the campaign's does.
class TestMode : public engine::Component, public IGameMode {
public:
    GameMode mode = GameMode::BRAWLER;
    bool accepted = false;
    std::vector<std::string> calls;
    bool winner = false;

    void Awake() override;
    void Initialize() override { calls.push_back("Initialize"); }
    void OnFinishTime(bool gameOver) override { calls.push_back(gameOver ? "OnFinishTime over" : "OnFinishTime"); }
    void OnLocalPoint(int points, Team) override { calls.push_back("OnLocalPoint " + std::to_string(points)); }
    void OnLocalPlayerKill() override { calls.push_back("OnLocalPlayerKill"); }
    void OnLocalPlayerDeath() override { calls.push_back("OnLocalPlayerDeath"); }
    void OnOtherPlayerEnter(platform::NetPlayer*) override { calls.push_back("OnOtherPlayerEnter"); }
    void OnOtherPlayerLeave(platform::NetPlayer*) override { calls.push_back("OnOtherPlayerLeave"); }
    void OnRoomPropertiesUpdate(const platform::PropertyTable& changed) override {
        for (auto& [key, value] : changed) calls.push_back("OnRoomPropertiesUpdate " + key);
    }
    bool isLocalPlayerWinner() const override { return winner; }
};

// The campaign's progress controller, with settable answers.
class TestProgress : public engine::Component, public IMatchProgress {
public:
    bool canUse = false;
    glm::vec3 spawnPosition{0.f};
    glm::quat spawnRotation{1.f, 0.f, 0.f, 0.f};
    float lastCheckpointTime = 0.f;
    int respawns = 0;
    int lastCheckpoint = 0, campId = 0;
    std::vector<std::pair<std::string, int>> kills;

    bool CanUseSavedData() const override { return canUse; }
    glm::vec3 CheckpointSpawnPosition() const override { return spawnPosition; }
    glm::quat CheckpointSpawnRotation() const override { return spawnRotation; }
    float LastCheckpointTime() const override { return lastCheckpointTime; }
    int RespawnCount() const override { return respawns; }
    int LastCheckpointVisited() const override { return lastCheckpoint; }
    int CurrentCampId() const override { return campId; }
    std::vector<std::pair<std::string, int>> GetKillsList() const override { return kills; }
};

// In-match UI, crosshair, camera rig and analytics that record what they were asked.
class TestPresentation : public engine::Component,
                         public IMatchHud,
                         public IMatchCrosshair,
                         public IMatchCameraRig,
                         public IMatchAnalytics {
public:
    std::vector<std::string> calls;
    std::string timeText;
    bool pauseOpen = false;
    float yaw = -1.f;
    std::vector<MissionReport> reports;

    void SetPlayerHudVisible(bool visible) override { calls.push_back(visible ? "hud on" : "hud off"); }
    void FadeFromBlack() override { calls.push_back("fade in"); }
    void StartFinalFade() override { calls.push_back("final fade"); }
    bool TogglePauseMenu(bool) override {
        pauseOpen = !pauseOpen;
        calls.push_back(pauseOpen ? "pause open" : "pause closed");
        return pauseOpen;
    }
    bool IsSettingsMenuOpen() const override { return false; }
    void SaveAndCloseSettingsMenu() override {}
    void ShowScoreboard(bool) override {}
    void ShowAutoTeamPanel(bool show) override { calls.push_back(show ? "team panel on" : "team panel off"); }
    void ShowMatchInformation() override { calls.push_back("match info"); }
    void ShowKillFeedMessage(const std::string& message, bool) override { calls.push_back("feed " + message); }
    void SetTimeText(const std::string& text) override { timeText = text; }
    void ShowCountdown(int value) override { calls.push_back("countdown " + std::to_string(value)); }
    void ShowResults() override { calls.push_back("results"); }
    void SetRoomCameraActive(bool active) override { calls.push_back(active ? "room camera on" : "room camera off"); }
    void ShowCrosshair(bool show) override { calls.push_back(show ? "crosshair on" : "crosshair off"); }
    void SetFreeLookYaw(float degrees) override { yaw = degrees; }
    void MissionSuccess(const MissionReport& r) override { Record("mission success", r); }
    void MissionFailed(const MissionReport& r) override { Record("mission failed", r); }
    void CampfireResting(const MissionReport& r) override { Record("campfire", r); }

    bool Saw(const std::string& call) const;

private:
    void Record(const std::string& what, const MissionReport& r) {
        calls.push_back(what);
        reports.push_back(r);
    }
};

// Counts raises of a hub event while it lives (its handlers are tracked by its object).
class EventCounter : public engine::Component {
public:
    int matchStarts = 0, roundEnds = 0, gameOvers = 0, spawns = 0;
    std::vector<bool> levelComplete;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnMatchStart() { ++matchStarts; }
    void OnRoundEnd() { ++roundEnds; }
    void OnGameover() { ++gameOvers; }
    void OnSpawn() { ++spawns; }
    void OnLevelComplete(bool shown) { levelComplete.push_back(shown); }
};

// Puts every static hook of the match layer back to its default.
void ResetMatchHooks();

// A level on the test scene "MatchTest" (offline room, game manager, room settings, match
// timer, room menu, one Team1 spawn point), loaded through the scene manager from a data
// root holding the shipped settings asset, with the stand-ins of the later subsystems added
// once the scene has woken and before anything starts.
class MatchLevel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Requests the load and runs the frame it happens in.
    void Load();
    // Frames of exactly one physics step each.
    void Frame(int count = 1);
    void RunSeconds(float seconds);

    bool withMode = true;
    bool withProgress = false;
    // Runs after the stand-ins are made, before any component starts.
    std::function<void()> beforeStart;

    std::unique_ptr<DataRoot> root;
    kv_GameData* data = nullptr;
    TestMode* mode = nullptr;
    TestProgress* progress = nullptr;
    TestPresentation* ui = nullptr;
    EventCounter* events = nullptr;
};

} // namespace matchtest
