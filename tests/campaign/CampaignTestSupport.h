#pragma once
// Shared pieces of the campaign tests: a private data root and preference file per test,
// a stand-in for the platform services, a HUD notification bar that records, and a small
// campaign level loaded through the scene manager (offline room, game manager, room
// settings with the match timer, a spawn point, two checkpoint spawn points, the bot
// roster and the progress controller).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CampaignPlatform.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_TouchHelperHooks.h"

class kv_AIShooterAgent;

namespace campaigntest {

// A data root and a preference file of its own for one test; puts the repository's root
// back and closes the file when it ends.
class TempData {
public:
    TempData();
    ~TempData();
    void Copy(const std::string& relative); // data/<relative> from the repository
    void Write(const std::string& relative, const std::string& text);
    // Closes the preference file and opens it again, as a new run of the game would.
    void ReopenPrefs();
    // Opens a copy of the preference files as they are on disk now, as a run after the
    // process was killed would find them (nothing saved on the way out).
    void ReopenPrefsAfterCrash();
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The services facade as the campaign sees it. `started` false: the per-player data
// service never came up (reads answer none, writes go nowhere).
class FakePlatform : public ICampaignPlatform {
public:
    bool exists = true;
    bool started = true;
    std::map<std::string, std::string> userData;
    std::vector<std::string> events;
    std::vector<CampaignReport> reports;

    bool Exists() override { return exists; }
    std::optional<std::string> GetUserData(const std::string& key) override;
    void SetUserData(const std::string& key, const std::string& value) override;
    void LogHeroStartBIEvent(const CampaignReport& r) override { Record("hero start", r); }
    void LogGameAutoSaveBIEvent(const CampaignReport& r) override { Record("auto save", r); }
    void LogHeroRespawnBIEvent(const CampaignReport& r) override { Record("hero respawn", r); }
    void LogSettingsRestartBIEvent(const std::string& level) override { events.push_back("settings restart " + level); }
    void LogCutSceneBIEvent(const std::string& name, const std::string& action) override {
        events.push_back("cut-scene " + name + " " + action);
    }
    void LogTutorialStartBIEvent(const std::string& id, const std::string& level) override {
        events.push_back("tutorial start " + id + " " + level);
    }
    void LogTutorialStepBIEvent(const std::string& id, const std::string& level) override {
        events.push_back("tutorial step " + id + " " + level);
    }
    void LogTutorialCompleteBIEvent(const std::string& id, const std::string& level) override {
        events.push_back("tutorial complete " + id + " " + level);
    }

private:
    void Record(const std::string& what, const CampaignReport& r) {
        events.push_back(what);
        reports.push_back(r);
    }
};

class RecordingNotifications : public engine::Component, public IHudNotificationBar {
public:
    std::vector<std::string> messages;
    void PushNotification(const std::string& message, bool) override { messages.push_back(message); }
};

// One scene of the test's own (with the data files it names copied from the repository)
// on a private data root and the platform stand-in; torn down with the engine.
class SmallScene : public ::testing::Test {
protected:
    void TearDown() override;
    // Registers the campaign's types, writes the scene and loads it (one frame run);
    // `beforeLoad` runs on the fresh engine first.
    void Open(const std::string& name, const std::string& json, const std::vector<std::string>& copies,
              const std::function<void()>& beforeLoad = {});

    std::unique_ptr<TempData> data;
    std::shared_ptr<FakePlatform> platform;
};

// The campaign test level, "Level_Test" (or the same level under the tutorial's name).
// The saved record is put in place with Store() before Load(); the level then loads as
// the game loads it.
class CampaignLevel : public ::testing::Test {
protected:
    static constexpr const char* LevelName = "Level_Test";

    void SetUp() override;
    void TearDown() override;

    // Requests the load and runs the frame it happens in (the player spawns one frame later).
    void Load();
    void Frame(int count = 1);
    void RunSeconds(float seconds);
    // The preference the level reads its record from.
    void Store(const std::string& text);
    std::string Stored() const;

    BrawlerGameProgressController* progress() const;
    engine::GameObject* player() const;
    // An enemy registered with the roster, named as the spawner names it.
    kv_AIShooterAgent* AddBot(const std::string& name, int campId, int health, bool dead = false);
    void SetLocalStatistics(int dealt, int taken, int streak);

    // "CampaignTestPlayer" (health and a trigger collider) or "CampaignFullPlayer" (with the
    // character controller and stamina); chosen before SetUp.
    std::string playerTemplate = "CampaignTestPlayer";
    std::string levelName = LevelName;
    std::unique_ptr<TempData> data;
    std::shared_ptr<FakePlatform> platform;
    kv_GameData* settings = nullptr;
    RecordingNotifications* notifications = nullptr;
    // Runs once the scene has woken, before anything starts.
    std::function<void()> onLoaded;
};

} // namespace campaigntest
