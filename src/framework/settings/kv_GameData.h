#pragma once
// The central settings asset "GameData": match, combat, AI, weapons and durability,
// scenes, default settings, score and grade tables. Loaded once from the built-in
// resources (data/GameData.json over these defaults) and read by every subsystem through
// kv_GameData::Instance(). Read-only at run time except `isChating`.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Routine.h"
#include "engine/media/Audio.h"
#include "framework/settings/SettingsRecords.h"
#include "framework/settings/kv_GunInfo.h"

class kv_GameData {
public:
    using BrawlerAIType = Velqo::Framework::AI::BrawlerAIType;
    using BrawlerAIAlertConfig = Velqo::Framework::AI::BrawlerAIAlertConfig;

    bool offlineMode = false; // level scenes run an offline room (the campaign needs it)
    bool UseLobbyChat = true;
    bool UseVoiceChat = true;
    bool BulletTracer = false;
    bool DropGunOnDeath = true;
    bool SelfGrenadeDamage = true;
    bool CanFireWhileRunning = true;
    bool HealthRegeneration = true;
    bool ShowTeamMateHealthBar = true;
    bool CanChangeTeam = false;
    bool ShowBlood = true;
    bool DetectAFK = false;
    bool MasterCanKickPlayers = true;
    bool ArriveKitsCauseDamage = true;
    bool CalculateNetworkFootSteps = false;
    bool ShowNetworkStats = false;
    bool RememberPlayerName = true;
    bool ShowWeaponLoadout = true;
    bool useCountDownOnStart = true;
    bool showCrosshair = true;
    bool doSpawnHandMeshEffect = true;
    bool playerCameraWiggle = true;
    bool autoPickup = true;
    bool enemyAttackOrderSystem = false;
    bool enemyAttackTicketSystem = false;
    bool GodMode = false;
    int GodmodeDamage = 99;
    bool AutoWeaponFire = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    KillFeedWeaponShowMode killFeedWeaponShowMode = KillFeedWeaponShowMode::WeaponIcon;
    LobbyJoinMethod lobbyJoinMethod = LobbyJoinMethod::WaitingRoom;
    KillCameraType killCameraType = KillCameraType::ObserveDeath;
    ScoreRewards ScoreReward;
    VirtualCoin VirtualCoins;
    std::vector<int> StarRatingValues;
    std::vector<PlayerGrades> playerGrades;
    std::string GameVersion = "1.0";
    int SpawnProtectedTime = 5;
    int CountDownTime = 7;
    float PlayerRespawnTime = 5.f;
    int MaxFriendsAdded = 25;
    float AFKTimeLimit = 60.f;
    int MaxChangeTeamTimes = 3;
    std::string MainMenuScene = "MainMenu";
    std::string OnDisconnectScene = "MainMenu";
    engine::Color highLightColor{0.f, 1.f, 0.f, 1.f};
    std::string badWordsTextAsset; // name of the name filter's word-list resource
    int BrawlerModeDuration = 2700; // campaign round length, seconds
    ColorGradient PlayerHealthColorGradient;
    engine::AudioClip missionWonBGM;
    engine::AudioClip missionFailedBGM;
    int MaxNoOfWeaponSlots = 2;
    std::vector<BrawlerAIType> BrawlerAIAttackPriority;
    BrawlerAIAlertConfig BrawlerAIAlertConfiguration;
    std::vector<float> BrawlerAIAttackDelay;
    int DroppedWeaponDestroyAfterSeconds = 60;
    std::vector<GunType> AiDroppableWeaponsOnDeath;
    float CombatRetreatThresholdTimeInSecs = 5.f;
    bool AllowAIAdaptiveAggressionFactorOnAIGetsKilled = true;
    int AIAdaptiveAggressionFactor = 1;
    bool QuickDisengageUsingDPad = true;
    bool RestartLevelOnPlayerRespawn = false;
    bool CampfireRestingMechanic = true;
    float UnitsToRegenHealthAndStamina = 4.f;
    std::vector<WeaponCombatIconConfig> weaponAttackCombatIconConfigs;
    std::vector<SceneInfo> AllScenes;
    int WeaponDurabilityLowIndicationThreshold = 25;
    std::vector<kv_GunInfo> AllWeapons;
    DefaultSettingsData DefaultSettings;
    std::vector<GameModesEnabled> gameModes;
    std::string Team1Name = "Team1";
    engine::Color Team1Color{0.f, 0.f, 1.f, 1.f};
    std::string Team2Name = "Team2";
    engine::Color Team2Color{0.f, 1.f, 0.f, 1.f};
    // Templates of the player per team and of the kit's bots.
    std::string Player1;
    std::string Player2;
    std::string BotTeam1;
    std::string BotTeam2;
    bool botSpawnEnabled = false;
    std::vector<GameTeamInfo> GameTeam;
    std::optional<GameTeamInfo> CurrentTeamUser; // run-time: the staff account signed in as
    bool isChating = false;

    // loading
    // The held asset; loads "GameData" at once when none is held and no asynchronous load
    // runs. While one runs, what is held (possibly nothing).
    static kv_GameData* Instance();
    // A timed sequence: loads in the background when needed, then initialises the name
    // filter and sets isDataCached.
    static engine::Routine AsyncLoadData();
    // The game cannot run without the asset: loads it afresh and returns every reason it
    // cannot be used (missing, unreadable, a field that does not decode, a value Validate
    // refuses). Empty, with the asset held, when it can be used; otherwise nothing is held.
    static std::vector<std::string> Require();
    // Drops the held asset (the asset was unloaded): the next lobby start loads again.
    static void Unload();
    static bool isCaching();
    static bool isDataCached();
    // The name filter lives with the sign-in screen, a later subsystem; it installs its
    // initialiser here (called with `badWordsTextAsset`).
    static std::function<void(const std::string& wordListAsset)>& NameFilterInitializer();

    // Checks what the types cannot: indices and ranges. Errors name the field; returns them.
    std::vector<std::string> Validate() const;

    // weapons
    // AllWeapons[id], or the first weapon for an id outside the list; null when the list is empty.
    const kv_GunInfo* GetWeapon(int id) const;
    int GetWeaponID(const std::string& name) const; // -1 when none
    std::vector<std::string> AllWeaponStringList() const;
    // Durability of the first weapon of that kind; 0 (logged) when none.
    int GetDurabilityOfWeapon(GunType gunType) const;

    // staff accounts
    // 1: a staff name (needs the password); 2: contains "[" or "{"; 0: free (clears CurrentTeamUser).
    int CheckPlayerName(const std::string& name);
    bool CheckPasswordUse(const std::string& name, const std::string& password);
    std::string RolePrefix() const;

private:
    static std::shared_ptr<kv_GameData>& m_Data();
};

// Field tables of the asset and its records, for Resources::Load and scene files.
void RegisterSettingsTypes();
