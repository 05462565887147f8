#pragma once
// Pieces shared by the camp, checkpoint and brawler-mode tests: a recorder of the level's
// events, and the campaign test level with camps, camp sites, checkpoints and the brawler
// mode added in code.
#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "engine/Component.h"
#include "framework/match/MatchRecords.h"

class CampController;
class CheckpointEnemyManager;
class kv_BrawlerMode;

namespace camptest {

// Records the hub and campaign events it hears while it lives.
class LevelEvents : public engine::Component {
public:
    std::vector<int> campsCleared, checkpointsCleared, campFiresLit, campSitesEntered;
    std::vector<bool> levelComplete;
    int gameOvers = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCampCleared(int id) { campsCleared.push_back(id); }
    void OnCheckpointCleared(int id) { checkpointsCleared.push_back(id); }
    void OnCampFire(int id) { campFiresLit.push_back(id); }
    void OnCampSite(int id) { campSitesEntered.push_back(id); }
    void OnLevelComplete(bool shown) { levelComplete.push_back(shown); }
    void OnGameover() { ++gameOvers; }
};

// The campaign test level (checkpoint 1 saved after camp 2, checkpoint 2 after camp 5)
// with the level pieces added once it has woken.
class CampLevel : public campaigntest::CampaignLevel {
protected:
    static constexpr const char* CampFireTemplate = "TestCampFire";

    void SetUp() override;
    // Loads the level; `setUp` runs once it has woken, before anything starts.
    void LoadWith(const std::function<void()>& setUp);
    // Saves a record on the device and on the back end (whose copy the level loads).
    void Save(const std::string& record);
    // Runs until the match plays (at most a few seconds).
    void RunUntilPlaying();

    CampController* AddCamp(int campId, bool withScenery = false);
    CheckpointEnemyManager* AddCheckpoint(int checkpointId, std::vector<int> campIds);
    kv_BrawlerMode* AddMode();
    // Reports a kill by the player, as a dying enemy does.
    static void Kill(const std::string& name);

    LevelEvents* events = nullptr;
};

} // namespace camptest
