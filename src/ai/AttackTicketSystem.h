#pragma once
// Decides which enemies may attack the player now. Holders of a ticket attack; the other
// enemies that have the player in range wait on slots of two rings around the player.
// Its timers run on real time, so they keep going while the game is paused.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "ai/EnemyHooks.h"
#include "ai/SurroundRing.h"
#include "ai/kv_AIMananger.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/match/MatchRecords.h"
#include "player/PlayerMeleeComboAnimation.h"

class kv_AIShooterAgent;
class ITacticsBrain;

namespace Velqo::Framework::AI {

class AIAttackTicketSystem : public engine::Component, public IAttackTicketOverride {
public:
    // designer settings
    int maxAICanHaveAttackTicket = 1;
    bool allowToOverrideAttackTicket = false;
    float ellipseXSize = 5.f;
    float ellipseYSize = 3.f;
    float outerEllipseMultiplier = 1.5f;
    bool allowMovementBetweenEllipses = true;
    bool randomOffsetDuringMovementsWhileWaiting = false;
    bool increaseTicketHolderDueToLowHealth = false;
    int lowHealth = 15;

    static constexpr int SlotsPerRing = 8;
    static constexpr float FirstAssignDelay = 5.f;
    static constexpr float AssignInterval = 0.25f;

    // run-time state, in insertion order (read by the player's auto-targeting)
    std::vector<engine::Ref<kv_AIShooterAgent>> _waitingForAttackTickets;
    std::vector<engine::Ref<kv_AIShooterAgent>> _attackTicketOwners;
    std::unique_ptr<Ellipse> ellipse;
    std::unique_ptr<Ellipse> outerEllipse;

    void Start() override;
    void OnDestroy() override;

    void StartAttackTicketSystem();
    // Some enemy holds a ticket or waits for one while engaged in combat.
    bool IsAnyAIEngagedInCombat() const;
    bool RandomOffsetDuringMovementsWhileWaiting() const { return randomOffsetDuringMovementsWhileWaiting; }

    // The player attacks `agent`: it takes the ticket at once.
    void OverrideAttackTicketHolder(kv_AIShooterAgent* agent);
    // IAttackTicketOverride: the player's attack names the enemy by its combat agent; only
    // our own agents take part in the rotation.
    void OverrideAttackTicketHolder(Velqo::Framework::Combat::ICombatAgent* agent) override;
    void UpdateLastCombatPlayedTSForAIs(float value, int campId);
    void UpdateLastCombatPlayedTSForAIs(float value);

    void AssignAttackTicketToAI(kv_AIShooterAgent* agent);
    void RemoveAttackTicketFromAI(kv_AIShooterAgent* agent, bool considerEngagedInCombat);
    void AssignWaitForTheAttackTicket(kv_AIShooterAgent* agent, bool useOuterEllipse);
    void RemoveWaitForTheAttackTicket(kv_AIShooterAgent* agent);
    void ChangeEllipse(kv_AIShooterAgent* agent, bool useOuterEllipse);
    void RemoveAttackTicketIfEnemyDied();
    void AssignAttackTicketToAIsRandomly();

    // hub handlers
    void OnLocalKill(const KillInfo& killInfo);
    void onLocalPlayerDeath();

    // One ring switch of every waiting agent (each with even odds).
    void SwitchEllipsesOnce();

    Ellipse* Ring(bool outer) const { return outer ? outerEllipse.get() : ellipse.get(); }

private:
    // The slot each waiting agent holds, kept here too so a destroyed agent's slot can
    // still be freed.
    struct SlotHold {
        engine::Ref<kv_AIShooterAgent> agent;
        const kv_AIShooterAgent* key = nullptr;
        bool outer = false;
        int index = -1;
    };
    std::vector<SlotHold> slotHolds_;

    void BuildRings();
    static ITacticsBrain* BrainOf(const kv_AIShooterAgent* agent);
    static bool IsGone(const kv_AIShooterAgent* agent);
    bool IsHolder(const kv_AIShooterAgent* agent) const;
    bool IsWaiting(const kv_AIShooterAgent* agent) const;
    // Takes the nearest free slot on the chosen ring; on success the old slot is freed.
    // False (agent left as it was) when the ring is full.
    bool TakeSlot(kv_AIShooterAgent* agent, bool useOuterEllipse);
    void ReleaseSlot(kv_AIShooterAgent* agent);
    kv_AIMananger* Roster() const;

    engine::Routine AssignLoop();
    engine::Routine SwitchEllipsesLoop();
    engine::Routine ReenableMovementLoop();
    bool started_ = false;
    bool subscribed_ = false;
};

} // namespace Velqo::Framework::AI
