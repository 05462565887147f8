#pragma once
// The scene's roster of enemies: who is registered, camp queries, ally alerts, death
// bookkeeping (the hub's bot-killed report) and removal of enemies the saved progress has
// dead. Scene singleton.
#include <string>
#include <vector>

#include "ai/AITypes.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "player/PlayerMeleeComboAnimation.h"

class kv_AIShooterAgent;
class kv_FighterBrainBT;
class kv_GameManager;

// The attack-ticket system the roster owns as a child; without one the roster runs none.
class IAttackTicketSystem {
public:
    virtual ~IAttackTicketSystem() = default;
    virtual void StartAttackTicketSystem() = 0;
};

class kv_AIMananger : public kv_RoomBehaviour, public ICampSurvivorCount {
public:
    struct BotsStats {
        std::string Name;
        ::Team Team = ::Team::None;
        int ViewID = 0;
        int Kills = 0;
        int Deaths = 0;
    };

    std::vector<engine::Ref<kv_AIShooterAgent>> AllBots;
    std::vector<engine::Ref<engine::Transform>> AllBotsTransforms;
    std::vector<engine::Ref<kv_AIShooterAgent>> SpawningBots; // dead, oldest first
    std::vector<BotsStats> BotsStatistics;
    engine::Ref<kv_GameManager> GameManager;
    IAttackTicketSystem* AIAttackTicketSystem_ = nullptr; // a component among our children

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

    // Appends the agent and its aim target.
    void Register(kv_AIShooterAgent* agent);

private:
    void Unregister(kv_AIShooterAgent* agent);
};
