#pragma once
// The enemy's hub: navigation agent, team, camp, target, ticket state, speeds and ranges,
// the death event and the destruction of the body. In the campaign the brain drives
// movement and attacks; the kit's own shooter behaviour stays off.
#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "ai/AITypes.h"
#include "ai/EnemyHooks.h"
#include "combat/AttackForce.h"
#include "combat/AttackName.h"
#include "combat/FighterRoles.h"
#include "engine/Object.h"
#include "engine/physics/Collider.h"
#include "engine/Transform.h"
#include "framework/events/Multicast.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "player/AutoTargetingCS.h"
#include "player/PlayerMeleeComboAnimation.h"

namespace engine {
class Animator;
class NavMeshAgent;
} // namespace engine
namespace Velqo::Framework::Combat {
class CombatAnimEventSystem;
}
namespace Velqo::Framework::AI::Alert {
class AlertDispatcher;
class AlertListener;
} // namespace Velqo::Framework::AI::Alert
class kv_AIAnimation;
class kv_AICoverPoint;
class kv_AICovertPointManager;
class kv_AIMananger;
class kv_FighterBrainBT;
class kv_AIShooterHealth;
class ITacticsBrain;

// The player's melee controller and auto-targeting reach the enemy through ICombatAgent and
// the two player-side interfaces on the same component.
class kv_AIShooterAgent : public kv_UpdatableBehaviour,
                          public Velqo::Framework::Combat::ICombatAgent,
                          public IAutoTargetCandidate,
                          public IMeleeHitRecipient {
public:
    KV_UPDATABLE(kv_AIShooterAgent)
public:
    using BrawlerAIType = Velqo::Framework::AI::BrawlerAIType;
    using AIAgentState = Velqo::Framework::AI::AIAgentState;
    // Payload of "BotDestroyRpc": "instant", "direction" (vec3), "explosion" (bool).
    using DestroyData = std::map<std::string, std::any>;

    static constexpr const char* DieSuffix = " (die)";
    static constexpr const char* DieMark = "(die)";

    // identity
    int campId = 0;
    BrawlerAIType brawlerAIType = BrawlerAIType::Scouts;
    // The agent's team. Every write to it, and every agent made or gone, moves TeamsVersion(),
    // so what is kept by team knows when it is stale.
    class TeamField {
    public:
        TeamField(Team team) : value_(team) {}
        TeamField(const TeamField&) = default;
        TeamField& operator=(Team team) {
            value_ = team;
            ++teamsVersion_;
            return *this;
        }
        TeamField& operator=(const TeamField& other) { return *this = other.value_; }
        operator Team() const { return value_; }

    private:
        Team value_;
    };
    TeamField AITeam{Team::Team2};
    std::string _ainame;

    // attack tickets
    bool hasAttackTicket = false;
    bool waitingForAttackTicket = false;
    int waitingForAttackTicketIndex = -1;
    glm::vec3 waitingForAttackTicketPosition{0.f};
    bool outerEllipse = false;

    // movement and ranges (metres, metres per second)
    float walkSpeed = 4.f, RunSpeed = 8.f, crounchSpeed = 2.f;
    float RotationLerp = 6.f;
    float FollowRange = 10.f, LookRange = 25.f, PatrolRadius = 20.f, LosseRange = 50.f, AlertRange = 25.f;
    bool IsStaticBot = false;
    float CurrentAttackDistance = 1.f;
    float handFightAttackDistance = 0.5f;
    float MaxGapBeforeRunToWalk = 5.f;

    // state
    engine::Ref<engine::Transform> m_Target;
    AIAgentState AgentState = AIAgentState::Idle;
    bool death = false;
    bool personal = false;
    bool isGameStarted = false;
    bool IsBlockEnabled = false;
    glm::vec3 LastHitDirection{0.f};
    glm::vec3 vel{0.f};
    engine::Ref<engine::Collider> hitReactingCollider;
    // Written by the player's melee controller before its damage lands; pushes the body.
    Velqo::Framework::Combat::AttackForce attackForce;

    // parts
    engine::Ref<engine::NavMeshAgent> Agent;
    engine::Ref<kv_AIShooterHealth> AIHealth;
    engine::Ref<kv_FighterBrainBT> brawlerBrain;
    engine::Ref<kv_AIMananger> AIManager;
    engine::Ref<kv_AICovertPointManager> CoverManager;
    engine::Ref<kv_AICoverPoint> CurrentCover; // the cover point last run to
    engine::Ref<engine::Transform> AimTarget;
    engine::Ref<engine::Animator> Anim;
    engine::Ref<kv_AIAnimation> AIAnim; // the animator driver and ragdoll switch, among the children
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> cae;
    InterfaceRef<IEnemyWeapon> AIWeapon;
    engine::Ref<Velqo::Framework::AI::Alert::AlertDispatcher> aiAlertDispatcher;
    engine::Ref<Velqo::Framework::AI::Alert::AlertListener> aiAlertListener;

    static constexpr const char* SetAIAttackDistanceMethod = "SetAIAttackDistance";
    static constexpr const char* BotDestroyRpcMethod = "BotDestroyRpc";
    static constexpr float AttackDistanceDelay = 2.f;
    static constexpr float BodyStaysFor = 5.f; // seconds of ragdoll before a non-master drops the body

    Velqo::Framework::Events::Multicast<> OnShooterAgentDeath;

    kv_AIShooterAgent();
    ~kv_AIShooterAgent() override;
    // Every agent alive, in no particular order (whether one is live is for its users to
    // check); TeamsVersion() moves whenever it or a team changes.
    static const std::vector<kv_AIShooterAgent*>& Existing() { return existing_; }
    static std::uint64_t TeamsVersion() { return teamsVersion_; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnUpdate() override;

    // Called by the spawners once the enemy is named and registered.
    void Init();
    void OnDeath();
    // Drops a target that has died.
    void CheckTargets();
    bool IsTargetDead(const engine::Transform* t) const;
    bool isDeath() const { return death; }
    const std::string& AIName() const { return _ainame; }
    // Renames the enemy and its object.
    void SetAIName(const std::string& name);
    void BotDestroyRpc(const DestroyData& data);

    // A hit that found the enemy alive: remember where it came from, let the brain play the
    // reaction, and (armed) run the kit's cover reaction.
    void OnGetHit(const glm::vec3& direction, ::AttackName reaction);
    // With a melee weapon its hit box's reach, else the bare-handed distance.
    void SetAIAttackDistance();
    GunType GetCurrentWeaponType() const;
    bool IsCurrentWeaponMelee() const;
    bool HasLowHealth() const;
    float Speed() const;
    void SetSpeed(float speed);
    float TargetDistance() const;

    // ICombatAgent
    Team AgentTeam() const override { return AITeam; }
    engine::Transform* AgentTarget() const override { return m_Target.get(); }
    bool AgentIsDead() const override { return death; }
    bool AgentIsBlocking() const override { return IsBlockEnabled; }
    void SetAgentHitReactingCollider(engine::Collider* collider) override { hitReactingCollider = collider; }
    int AgentCampId() const override { return campId; }
    GunType AgentWeaponType() const override { return GetCurrentWeaponType(); }

    // IAutoTargetCandidate
    bool HasAttackTicket() const override { return hasAttackTicket; }
    bool IsWaitingForAttackTicket() const override { return waitingForAttackTicket; }
    bool IsWeaponFiring() const override;
    float CandidateHealth() const override;

    // IMeleeHitRecipient
    void SetAttackForce(const Velqo::Framework::Combat::AttackForce& force) override { attackForce = force; }

    // The brain the ticket system and the senses ask: the first live ITacticsBrain on this
    // object, as GetComponent finds it. Kept while it lives (components are only appended
    // and a destroyed one never comes back, so it stays the first), looked up again after.
    ITacticsBrain* TacticsBrain() const;

private:
    static inline std::vector<kv_AIShooterAgent*> existing_;
    static inline std::uint64_t teamsVersion_ = 0;
    mutable engine::Ref<engine::Component> tacticsBrainComponent_;
    mutable ITacticsBrain* tacticsBrain_ = nullptr;

    void OnMatchStarted() { isGameStarted = true; }
    // The kit's cover reaction: run to a close cover point (with `overridePoint`, one other
    // than the current); without one close in on the target, or without a target go to the
    // nearest point at any distance.
    void Cover(bool overridePoint);
    bool TargetInFront() const;
    engine::Routine DestroySequence(glm::vec3 direction, bool explosion);
    void PushRagdoll(const glm::vec3& direction, bool explosion);
};
