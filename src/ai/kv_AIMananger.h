#pragma once
// The scene's roster of enemies: who is registered, camp queries, ally alerts, death
// bookkeeping (the hub's bot-killed report), removal of enemies the saved progress has
// dead, the tutorial level's kill-dependent steps, and the kit's multiplayer bookkeeping
// (team seats, its own bot spawning, per-bot statistics mirrored from the room master).
// Scene singleton.
#include <cstdint>
#include <string>
#include <vector>

#include "ai/AITypes.h"
#include "ai/BotStatsWire.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/events/Multicast.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "platform/network/NetworkCallbacks.h"
#include "player/PlayerHooks.h"
#include "player/PlayerMeleeComboAnimation.h"

class kv_AIShooterAgent;
class kv_FighterBrainBT;
class kv_GameManager;
class ITutorialKillSteps;
namespace Velqo::Framework::AI {
class AIAttackTicketSystem;
}

class kv_AIMananger : public kv_RoomBehaviour,
                      public ICampSurvivorCount,
                      public IBotKillRecord,
                      public platform::INetworkCallbacks {
public:
    using BotsStats = kv_BotsStats;
    // One seat of a team: the human in it, or the bot; free when both are "".
    struct PlayersSlots {
        std::string Player;
        std::string Bot;
        bool IsFree() const { return Player.empty() && Bot.empty(); }
    };

    // Commands of "SyncBotStat".
    enum class BotStatCommand : std::uint8_t { Kill = 0, Death = 1, Remove = 2, View = 3 };

    static constexpr const char* SecondTargetEncounterRoutine = "SecondTargetEncounter";
    static constexpr const char* SyncBotStatMethod = "SyncBotStat";
    static constexpr const char* SyncAllBotsStatsMethod = "SyncAllBotsStats";
    static constexpr const char* SyncBotsDataToAllOthersMethod = "SyncBotsDataToAllOthers";
    static constexpr const char* NewBotPrefix = "BOT ";
    static constexpr const char* ShowLastTutorialMethod = "ShowLastTutorial";
    // The training targets of the first camp that survive a few more hits.
    static constexpr int TrainingTopUpBelow = 30;
    static constexpr int TrainingTopUp = 30;

    std::vector<engine::Ref<kv_AIShooterAgent>> AllBots;
    std::vector<engine::Ref<engine::Transform>> AllBotsTransforms;
    std::vector<engine::Ref<kv_AIShooterAgent>> SpawningBots; // dead, oldest first
    std::vector<BotsStats> BotsStatistics;
    std::vector<PlayersSlots> Team1PlayersSlots;
    std::vector<PlayersSlots> Team2PlayersSlots;
    engine::Ref<kv_GameManager> GameManager;
    int NumberOfBots = 5;
    bool BotsActive = false;           // the room's "rWb"
    std::vector<std::string> BotsNames; // random names not yet given to a bot
    bool hasMasterInfo = false;
    bool isMasterAlredyInTeam = false;

    // The whole list received from the master; one record that changed.
    static inline Velqo::Framework::Events::Multicast<const std::vector<BotsStats>&> OnMaterStatsReceived;
    static inline Velqo::Framework::Events::Multicast<const BotsStats&> OnBotStatUpdate;
    // The attack-ticket system among our children; without one the roster runs none.
    engine::Ref<Velqo::Framework::AI::AIAttackTicketSystem> AIAttackTicketSystem_;

    kv_AIMananger();
    // The scene's roster, found on first use and cached; null when the scene has none.
    static kv_AIMananger* Instance();

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    // camps
    std::vector<kv_AIShooterAgent*> GetAIsBelongsToCamp(int campId) const;
    bool IsLastEnemyAliveOnCamp(const kv_AIShooterAgent& agent) const;
    // ICampSurvivorCount: the player's final blow asks about the enemy it struck.
    bool IsLastEnemyAliveOnCamp(const Velqo::Framework::Combat::ICombatAgent& agent) const override;

    // alerts
    bool AIHasSpottedAnEnemy(kv_FighterBrainBT* brain, engine::Transform* target, int campId);
    std::vector<Velqo::Framework::AI::BrawlerAIType> GetOtherAITypesCanBeAlerted(
        Velqo::Framework::AI::BrawlerAIType aiType) const;

    // deaths
    void DestroyBotAsPerTheLastProgress(const std::string& name);
    void OnBotDeath(kv_AIShooterAgent* agent, int killerViewId = 0);
    void SpawnPendingBot();
    void SetBotDeath(const std::string& name);
    // IBotKillRecord: a bot killed the player; its kill and score count, and the match's points.
    void SetBotKill(const std::string& name) override;

    // tutorial (called by an enemy's death while the game manager's ShowTutorial is set)
    void OnBotKilled_Tutorial(kv_AIShooterAgent* agent);
    // Raises the hub's ShowNextTutorial.
    void ShowNextTutorial();
    // Shows the tutorial's last step.
    void ShowLastTutorial();
    // The tutorial handler held by the game manager (on its tutorial object), else the scene's.
    ITutorialKillSteps* TutorialSteps() const;

    // kit seats: seats the agent's bot in `team`; false when the team has no free seat
    bool CheckPlayerSlot(const kv_AIShooterAgent* agent, Team team);
    // Team2 (else Team1) has a free seat; the team has a seat without a human.
    bool hasSpaceInTeamForBot(Team team) const;
    bool hasSpaceInTeam(Team team) const;
    // One free Team2 seat per AI spawn point (master only).
    void SetUpSlotsForAIGame();
    // NumberOfBots / 2 free seats in each team (team modes with two bots or more).
    void SetUpSlots();

    // kit spawning: `agent` is the dead bot when it respawns, null for a new bot
    void SpawnBotsforAIGame();
    void SpawnBot(kv_AIShooterAgent* agent, Team team);
    void SpawnBotForAIMatch(engine::Transform* spawnPoint, kv_AIShooterAgent* agent, Team team);
    // Initialises a named bot, announces it as an actor of the match and registers it.
    void AnnounceBot(kv_AIShooterAgent* agent);

    // kit statistics
    void UpdateBotView(const kv_AIShooterAgent* agent, int viewId);
    kv_AIShooterAgent* GetBot(int viewId) const;
    std::vector<engine::Transform*> GetOtherBots(const engine::Transform* bot, Team team);
    BotsStats GetBotWithMoreKills() const;
    void DeleteBot(const std::string& name);
    std::string GetCompiledBotsData() const;
    void SyncBotsDataToAllOthers();
    // remote calls
    void SyncBotStat(const std::string& name, int value, BotStatCommand command);
    void SyncAllBotsStats(const std::string& data);

    // networking callbacks
    void OnPlayerPropertiesUpdate(platform::NetPlayer* player, const platform::PropertyTable& changed) override;
    void OnPlayerEnteredRoom(platform::NetPlayer* player) override;
    void OnMasterClientSwitched(platform::NetPlayer* newMaster) override;

    // Appends the agent and its aim target.
    void Register(kv_AIShooterAgent* agent);

private:
    void Unregister(kv_AIShooterAgent* agent);
    BotsStats* FindStats(const std::string& name);
    // Drops the bot's records; how many there were.
    size_t RemoveStats(const std::string& name);
    void SendToOthers(const std::string& method, engine::MethodArgs args);
    // A human took a seat of `seats`: its bot leaves; true with the bot's name when one did.
    bool TakeSeat(std::vector<PlayersSlots>& seats, const std::string& nickName, std::string& replacedBot);
    engine::Routine SecondTargetEncounter();
};
