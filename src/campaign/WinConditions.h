#pragma once
// One-shot win conditions and the check over them: a condition dispatches itself once
// when it is met; the check system marks it met and answers whether all are.
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "framework/events/GameEvent.h"

class kv_AIShooterAgent;

class WinConditionEvent : public Velqo::Framework::Events::GameEvent {};

// Met when every listed enemy has died. Each enemy counts once, however often its death
// event fires, so a repeated death cannot end the level while another enemy stands.
class WinConditionEvent_KilledAllEnemies : public WinConditionEvent {
public:
    static constexpr const char* NoBotsError = "WinConditionEvent Kill all Enemies was added but no Bots were provided";

    std::vector<engine::Ref<kv_AIShooterAgent>> bots;
    int totalEnemies = 0; // enemies still alive

    explicit WinConditionEvent_KilledAllEnemies(const std::vector<kv_AIShooterAgent*>& agents);
    ~WinConditionEvent_KilledAllEnemies() override;

private:
    void OnAgentDeath(size_t index);

    std::vector<bool> counted_;
    std::vector<Velqo::Framework::Events::ListenerToken> tokens_;
};

class GameWinCheckSystem {
public:
    // Each condition with whether it was met, in insertion order.
    std::vector<std::pair<WinConditionEvent*, bool>> winConditionEvents;

    explicit GameWinCheckSystem(const std::vector<WinConditionEvent*>& conditions);
    ~GameWinCheckSystem();
    GameWinCheckSystem(const GameWinCheckSystem&) = delete;
    GameWinCheckSystem& operator=(const GameWinCheckSystem&) = delete;

    // True when every condition is met (also when there are none).
    bool CheckForWinConditionAndReturnStatus() const;

private:
    void OnConditionComplete(Velqo::Framework::Events::GameEvent* condition);
};
