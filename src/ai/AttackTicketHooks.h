#pragma once
// What the attack tickets, the senses and the boss entry ask of the enemy's brain. The
// brain implements it; it is looked up on the agent's object. An enemy without one is
// never in range, never engaged and never started by these parts.
class ITacticsBrain {
public:
    virtual ~ITacticsBrain() = default;
    // A stance is playing or the last combat lies within the retreat threshold.
    virtual bool IsEngagedInCombat() const = 0;
    // Blackboard "PlayerInRange".
    virtual bool IsPlayerInRange() const = 0;
    // A grounded reaction stance is playing.
    virtual bool IsPlayingKnockedOutReaction() const = 0;
    // The ticket was taken away: stop where it stands and pick a waiting spot at once.
    virtual void StopMovementStartedDuringCombat() = 0;
    virtual void UpdateLastCombatPlayedTS(float value) = 0;
    // The ticket system's permission to pick a new waiting spot.
    virtual bool CanMoveFromTicketSystem() const = 0;
    virtual void SetCanMoveFromTicketSystem(bool value) = 0;
    // The tree was built and runs (the enemy woke).
    virtual bool HasRunningTree() const = 0;
    virtual void StartBrain() = 0;
    virtual void ToggleSkinMeshes(bool enable) = 0;
};
