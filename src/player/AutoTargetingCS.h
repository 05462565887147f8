#pragma once
// Chooses which enemy the player fights. Once a second of real time it collects the nearby
// enemies that take part in the attack-ticket rotation; whenever anyone asks for the target
// it picks one by the designer's ordered priorities. With movement assistance an attack is
// held until the player has walked (facing the target) into attack range; when an attack
// step begins close to the target the player lunges the rest of the way.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "combat/CombatAnimEventSystem.h"
#include "combat/FighterRoles.h"
#include "engine/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "player/PlayerHooks.h"

class kv_FirstPersonController;
class kv_GunManager;

// What auto-targeting reads of an enemy beyond the combat framework's view of it (team and
// target come through ICombatAgent on the same component): the ticket flags, whether its
// weapon is swinging and its health. The enemy agent implements it.
class IAutoTargetCandidate {
public:
    virtual ~IAutoTargetCandidate() = default;
    virtual bool HasAttackTicket() const = 0;
    virtual bool IsWaitingForAttackTicket() const = 0;
    virtual bool IsWeaponFiring() const = 0;
    virtual float CandidateHealth() const = 0;
};

class AutoTargetingCS : public kv_UpdatableBehaviour, public IAutoTargeting {
    KV_UPDATABLE(AutoTargetingCS)
public:
    enum class TargetPriority { EnemyAttack = 0, EnemyAttackAlly = 1, NearestEnemy = 2 };
    using CombatAction = std::function<void()>;

    static constexpr float LungeDuration = 0.3f; // game seconds
    static constexpr float LungeStopShort = 0.2f; // metres short of the target

    float acquisitionRange = 5.f;
    float attackRange = 3.f;
    float dragToCloseRange = 3.f;
    float scanTheRangeEverySecond = 1.f;
    float lookAtSpeed = 1.f; // radians per second
    std::vector<TargetPriority> targetPriorities;
    engine::LayerMask targetLayerMask;
    bool movementsEnabled = false;
    bool dragToCloseInGap = false;
    bool changeTargetPriorityWise = false;

    // run-time state
    engine::Ref<engine::Transform> targetEnemy;
    std::vector<InterfaceRef<Velqo::Framework::Combat::ICombatAgent>> aiEnemies; // the last scan's candidates
    bool useAutoTranslate = false;
    float horizontalInput = 0.f;
    float verticalInput = 0.f;

    void Start() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

    // Runs `action` now, once the player has walked into attack range, or drops it.
    void PlayCombatActionInAttackRange(CombatAction action);
    bool IsEnemyTargetAvailable();
    bool IsEnemyTargetAvailable(engine::Ref<engine::Transform>& target) override;
    bool CanLookAtTarget() const override { return !movementsEnabled || _lookAtTarget; }
    bool UsesAutoTranslate() const override { return useAutoTranslate; }
    glm::vec2 AutoTranslateInput() const override { return {horizontalInput, verticalInput}; }
    // The hub's close-gap event: an attack step began with `target`.
    void MoveTowardsTarget(engine::Transform* target);

    // One scan round (the routine runs it every `scanTheRangeEverySecond` real seconds).
    void ScanRange();
    void FindTarget();
    bool HasPendingAction() const { return static_cast<bool>(_combatAction); }
    bool IsLunging() const { return lunging_; }

private:
    engine::Routine ScanRoutine();
    engine::Routine LungeRoutine(glm::vec3 motion);
    engine::Transform* PickByPriority() const;
    engine::Transform* Mover() const;
    Team PlayerTeam() const;

    engine::Ref<kv_FirstPersonController> _firstPersonController;
    engine::Ref<engine::CharacterController> _characterController;
    engine::Ref<kv_GunManager> _gunManager;
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> cae;
    bool _lookAtTarget = false;
    CombatAction _combatAction;
    bool started_ = false;
    bool lunging_ = false;
    // For each entry of aiEnemies as the scan listed it: the agent and its other faces, so a
    // pick does not cast them again.
    struct Faces {
        const Velqo::Framework::Combat::ICombatAgent* agent;
        IAutoTargetCandidate* candidate;
        engine::Transform* transform;
    };
    std::vector<Faces> faces_;
    // The agent a collider's parents hold and its other faces, as the scan looks them up: they
    // depend only on the scene's structure, so they are kept until it changes.
    struct Owner {
        Velqo::Framework::Combat::ICombatAgent* agent = nullptr;
        IAutoTargetCandidate* candidate = nullptr;
        engine::Transform* transform = nullptr;
    };
    const Owner& OwnerOf(const engine::Collider* collider);
    std::unordered_map<const engine::Collider*, Owner> owners_;
    std::uint64_t ownersVersion_ = 0; // StructureVersion starts above 0
};
