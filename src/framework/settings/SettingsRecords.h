#pragma once
// The records the settings asset is made of (designer data; defaults are those of a new asset).
#include <string>
#include <vector>

#include "engine/Color.h"
#include "framework/match/MatchTypes.h"
#include "framework/settings/kv_GunInfo.h"

namespace Velqo::Framework::AI {

// Enemy types: alerting, attack priority and the saved enemy records.
enum class BrawlerAIType { Scouts = 0, Soldier = 1, Captain = 2, Lieutenant = 3, Major = 4 };

struct BrawlerAIAlertConfig {
    struct Config {
        BrawlerAIType aIType = BrawlerAIType::Scouts;
        std::vector<BrawlerAIType> alertAiTypes;
    };
    std::vector<Config> configs;
    float alertRange = 20.f;
};

} // namespace Velqo::Framework::AI

// Kit enumerations of the asset; only the values this program names are listed, others
// may be given as integers.
enum class AmmunitionType { Clips = 0, Bullets = 1 };
enum class KillFeedWeaponShowMode { WeaponIcon = 1 };
enum class LobbyJoinMethod { WaitingRoom = 2 };
enum class KillCameraType { ObserveDeath = 1 };

struct DefaultSettingsData {
    float DefaultSensitivity = 5.f;
    float DefaultSensitivityAim = 2.f;
    int DefaultQualityLevel = 3;
    int DefaultAnisoTropic = 2;
    float DefaultVolume = 1.f;
    int DefaultWeaponFoV = 60;
    bool DefaultShowFrameRate = false;
    bool DefaultMotionBlur = true;
    std::vector<int> frameRateOptions{30, 60, 120, 144, 200, 260, 0};
    int defaultFrameRate = 2; // index into frameRateOptions
};

struct GameModesEnabled {
    enum class OnRoundStartedSpawn { SpawnAfterSelectTeam = 0, WaitUntilRoundFinish = 1 };
    enum class OnPlayerDie { SpawnAfterDelay = 0, SpawnAfterRoundFinish = 1 };

    std::string ModeName;
    GameMode gameMode = GameMode::TDM;
    bool isEnabled = true;
    bool AutoTeamSelection = false;
    int RequiredPlayersToStart = 1;
    std::vector<int> GameGoalsOptions{50, 100, 150, 200};
    std::string GoalName = "Kills";
    OnRoundStartedSpawn onRoundStartedSpawn = OnRoundStartedSpawn::SpawnAfterSelectTeam;
    OnPlayerDie onPlayerDie = OnPlayerDie::SpawnAfterDelay;

    // "<option> <GoalName>"; empty (with an error) for an option index outside the list.
    std::string GetGoalFullName(int goalId) const;
};

struct ScoreRewards {
    int ScorePerKill = 50;
    int ScorePerHeadShot = 25;
    int ScoreForWinMatch = 100;
    int ScorePerTimePlayed = 3;
};

struct VirtualCoin {
    int InitialCoins = 1000;
    int CoinScoreValue = 1000;
    int UserCoins = 0;

    // The preference "<userName>.<PropertiesKeys::UserCoins()>", InitialCoins when unset.
    int LoadCoins(const std::string& userName) const;
    // Adds `coins` to the stored amount.
    void SetCoins(int coins, const std::string& userName) const;
};

struct PlayerGrades {
    int ScoreThreshold = 0;
    std::string Grade;
};

struct SceneInfo {
    std::string ShowName;
    std::string RealSceneName;
    std::string Preview; // sprite name
};

// Sprites of the attack button for one weapon kind.
struct CombatButtonSprites {
    std::string normalState;
    std::string pressedState;
    std::string disabledState;
};

struct WeaponCombatIconConfig {
    GunType gunType = GunType::Knife;
    CombatButtonSprites buttonState;
};

struct GameTeamInfo {
    enum class Role { Admin = 0, Moderator = 1 };
    std::string UserName;
    Role m_Role = Role::Moderator;
    // A salted hash of the staff password (see StaffPassword.h), never the password.
    std::string Password;
    engine::Color m_Color;
};

const char* RoleName(GameTeamInfo::Role role);

struct GradientColorKey {
    engine::Color color;
    float time = 0.f;
};

// A colour ramp over [0, 1] (the player's health bar); white when it has no keys.
struct ColorGradient {
    std::vector<GradientColorKey> colorKeys;
    engine::Color Evaluate(float t) const;
};

// Scene names the code loads.
struct SceneName {
    static constexpr const char* MainMenu = "MainMenu";
    static constexpr const char* LoadingScene = "BKVLoadingScene";
    static constexpr const char* Tutorial = "Level_Tutorial";
    static constexpr const char* Level_08 = "Level_08";
};
