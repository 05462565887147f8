/*
 * Turns enemy deaths into a win status that can be polled. Each agent's death event carries its
 * index to OnAgentDeath; the last first-time death dispatches the condition, and
 * GameWinCheckSystem then marks its entry met. Conditions must outlive the check system, whose
 * destructor still calls into the unmet ones.
 */
#include "campaign/WinConditions.h"

#include "ai/kv_AIShooterAgent.h"
#include "engine/Debug.h"

WinConditionEvent_KilledAllEnemies::WinConditionEvent_KilledAllEnemies(const std::vector<kv_AIShooterAgent*>& agents) {
    // With no agents nothing is subscribed, so this condition never dispatches itself and a check
    // that includes it stays false.
    if (agents.empty()) {
        engine::Debug::LogError(NoBotsError);
        return;
    }
    for (kv_AIShooterAgent* agent : agents) bots.emplace_back(agent);
    totalEnemies = static_cast<int>(agents.size());
    counted_.assign(agents.size(), false);
    for (size_t i = 0; i < agents.size(); ++i) {
        Velqo::Framework::Events::Callback<> onDeath([this, i] { OnAgentDeath(i); });
        agents[i]->OnShooterAgentDeath.Add(onDeath);
        tokens_.push_back(onDeath.Token());
    }
}

WinConditionEvent_KilledAllEnemies::~WinConditionEvent_KilledAllEnemies() {
    // The callbacks capture this, so they are removed from the agents that can still be reached;
    // tokens_ runs parallel to bots.
    for (size_t i = 0; i < bots.size(); ++i)
        if (kv_AIShooterAgent* agent = bots[i].get()) agent->OnShooterAgentDeath.Remove(tokens_[i]);
}

void WinConditionEvent_KilledAllEnemies::OnAgentDeath(size_t index) {
    if (counted_[index]) return;
    counted_[index] = true;
    // With 3 enemies, before reads 3, 2, 1, and only the third distinct death dispatches.
    const int before = totalEnemies--;
    if (before == 1) Dispatch();
}

GameWinCheckSystem::GameWinCheckSystem(const std::vector<WinConditionEvent*>& conditions) {
    for (WinConditionEvent* condition : conditions) winConditionEvents.emplace_back(condition, false);
    for (WinConditionEvent* condition : conditions) condition->Subscribe(this, &GameWinCheckSystem::OnConditionComplete);
}

GameWinCheckSystem::~GameWinCheckSystem() {
    for (auto& [condition, met] : winConditionEvents)
        if (!met) condition->UnSubscribe(this, &GameWinCheckSystem::OnConditionComplete);
}

void GameWinCheckSystem::OnConditionComplete(Velqo::Framework::Events::GameEvent* condition) {
    for (auto& [entry, met] : winConditionEvents)
        if (entry == condition && !met) {
            met = true;
            entry->UnSubscribe(this, &GameWinCheckSystem::OnConditionComplete);
            return;
        }
}

bool GameWinCheckSystem::CheckForWinConditionAndReturnStatus() const {
    for (const auto& [condition, met] : winConditionEvents)
        if (!met) return false;
    return true;
}
