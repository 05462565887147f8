#pragma once
// The scene's roster of enemies: who is registered, camp queries, ally alerts, death
// bookkeeping (the hub's bot-killed report), removal of enemies the saved progress has
// dead, the tutorial level's kill-dependent steps and the kit's team seats. Scene singleton.
#include <string>
#include <vector>

#include "ai/AITypes.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "player/PlayerHooks.h"
#include "player/PlayerMeleeComboAnimation.h"

class kv_AIShooterAgent;
class kv_FighterBrainBT;
class kv_GameManager;
class ITutorialKillSteps;
namespace Velqo::Framework::AI {
class AIAttackTicketSystem;
}

class kv_AIMananger : public kv_RoomBehaviour, public ICampSurvivorCount, public IBotKillRecord {
public:
    struct BotsStats {
        std::string Name;
        ::Team Team = ::Team::None;
        int ViewID = 0;
        int Kills = 0;
        int Deaths = 0;
        int Score = 0;
    };
    // One seat of a team: the human in it, or the bot; free when both are "".
    struct PlayersSlots {
        std::string Player;
        std::string Bot;
        bool IsFree() const { return Player.empty() && Bot.empty(); }
    };

    static constexpr const char* SecondTargetEncounterRoutine = "SecondTargetEncounter";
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
    // The attack-ticket system among our children; without one the roster runs none.
    engine::Ref<Velqo::Framework::AI::AIAttackTicketSystem> AIAttackTicketSystem_;

    kv_AIMananger();
    // The scene's roster, found on first use and cached; null when the scene has none.
    static kv_AIMananger* Instance();

    void Awake() override;
    void Start() override;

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

    // Appends the agent and its aim target.
    void Register(kv_AIShooterAgent* agent);

private:
    void Unregister(kv_AIShooterAgent* agent);
    engine::Routine SecondTargetEncounter();
};
