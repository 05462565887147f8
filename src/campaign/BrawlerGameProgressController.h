#pragma once
// The one owner of a campaign level's progress record: loads it when the level wakes (the
// back end's copy wins over the device preference), updates it from the player, the
// weapons manager and the bot roster at every cleared checkpoint whose id is above the
// saved one, saves it to the preference and the back end, and answers the restore
// queries of the player's spawn, health, stamina and weapons, the enemies, the match
// timer and the level-end screen. It also keeps the back end's respawn counter that the
// level score divides by.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "campaign/BrawlerGameProgressData.h"
#include "campaign/CampaignPlatform.h"
#include "ai/EnemyHooks.h"
#include "engine/Component.h"
#include "framework/match/DamageData.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/MatchRecords.h"
#include "player/PlayerHooks.h"

class kv_PlayerHealthManager;
class kv_StaminaManager;

class BrawlerGameProgressController : public engine::Component,
                                      public IMatchProgress,
                                      public IPlayerProgress,
                                      public IEnemyProgress {
public:
    using KillsList = std::vector<std::pair<std::string, int>>;

    static constexpr const char* RespawnCountKey = "RespawnCount";
    static constexpr const char* MissionId = "zerazo";
    static constexpr const char* CorruptedDataError = ">>> Data got corrupted !!!";

    std::shared_ptr<ICampaignPlatform> platformServices; // analytics; set at wake while the facade exists
    engine::Ref<kv_PlayerHealthManager> healthManager;   // looked up at each local player spawn
    engine::Ref<kv_StaminaManager> staminaManager;
    std::vector<ProgressCheckPointData> progressCheckPoints; // designer data
    BrawlerGameProgressData gameProgressData;
    int currentCampId = 0; // the camp whose camp-fire was lit last

    // The scene's controller, found on first use and cached; null when the scene has none.
    static BrawlerGameProgressController* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // persistence
    // The record's key: the active scene's name.
    static std::string MapProgressDataKey();
    static std::string GameProgressDataString();
    static void SetGameProgressDataString(const std::string& text);
    void LoadGameProgress();
    void SaveGameProgress();
    void ClearProgressData();
    static void ResetProgress();

    // restore queries
    bool PlayerRespawned() const override { return playerRespawned_; }
    float LastCheckpointTime() const override { return lastCheckpointTime_; }
    bool CanUseSavedDataSinceLastCheckpoint() const override { return gameProgressData.checkPoint > 0; }
    // The checkpoint record of the saved checkpoint; null when none is saved or the level
    // has no record of that id.
    const ProgressCheckPointData* LastCheckpointRecord() const;
    glm::vec3 GetLastCheckpointSpawnPosition() const;
    glm::quat GetLastCheckpointSpawnRotation() const;
    int GetPlayerLastCheckPoint() const override { return gameProgressData.checkPoint; }
    int GetLastCheckpointVisited() const { return gameProgressData.checkPoint; }
    // Within (0, max] of the player's own managers: the stored numbers are outside input.
    float GetPlayerHealth() const;
    float GetPlayerStamina() const;
    int GetPlayerDamageGiven() const { return gameProgressData.totalDamageGiven; }
    int GetPlayerDamageTaken() const { return gameProgressData.totalDamageTaken; }
    int GetPlayerHighestHitStreak() const { return gameProgressData.highestHitStreak; }
    const std::vector<BrawlerGameProgressData::EquippedWeaponData>& GetEquippedWeapons() const {
        return gameProgressData.equippedWeapons;
    }
    bool IsEnemyAlive(const std::string& name) const override;
    bool IsEnemyAliveBasedOnCampIdCompareToSavedProgress(int campId) const override;
    int GetLastCampIdWithinLastCheckPoint() const override;
    // Leaves `health` as it was when the record has no entry of that name.
    void GetEnemyHealth(const std::string& name, int& health) const override;
    KillsList GetKillsList() const override;
    int GetPlayerRespawnCount() const;

    // event handlers
    void onCheckPointCleared(int id);
    void onLocalKill(const KillInfo& info);
    void OnDamage(const Velqo::Framework::Combat::DamageData& damage, std::optional<int> hitArea);
    void OnLocalPlayerDeath();
    void OnLocalPlayerSpawn();
    void OnCampActivated(int campId) { currentCampId = campId; }
    // Brings every roster bot's entry up to date (in memory).
    void UpdateEnemiesData();

    // IMatchProgress: the player spawns at the saved checkpoint only when the level knows it.
    bool CanUseSavedData() const override;
    glm::vec3 CheckpointSpawnPosition() const override { return GetLastCheckpointSpawnPosition(); }
    glm::quat CheckpointSpawnRotation() const override { return GetLastCheckpointSpawnRotation(); }
    int RespawnCount() const override { return GetPlayerRespawnCount(); }
    int LastCheckpointVisited() const override { return GetLastCheckpointVisited(); }
    int CurrentCampId() const override { return currentCampId; }

    // IPlayerProgress
    std::vector<SavedWeaponRecord> SavedWeapons() const override;
    // Health and stamina as GetPlayerHealth and GetPlayerStamina give them.
    SavedPlayerRecord SavedPlayer() const override;

private:
    // Brings the entry of `name` up to date from the roster bot of that name, appending one
    // when the record has none; nothing when the roster has no such bot.
    void UpdateEnemyEntry(const std::string& botName, const std::string& entryName);
    BrawlerGameProgressData::EnemyData* FindEnemy(const std::string& name);
    const BrawlerGameProgressData::EnemyData* FindEnemy(const std::string& name) const;
    CampaignReport Report(bool withKills) const;
    void RestartLevel();

    bool playerRespawned_ = false;
    float lastCheckpointTime_ = 0.f;
    mutable bool unknownCheckpointReported_ = false;
};
