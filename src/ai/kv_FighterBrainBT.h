#pragma once
// The enemy's brain: a behaviour tree that decides, every clock tick, whether the player is
// this enemy's business, and then closes in, waits for its turn, attacks or patrols. It is
// also the enemy's combat controller: the combat framework plays its stances and hands its
// landed hits back here.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "ai/AITypes.h"
#include "ai/AlertBus.h"
#include "ai/AttackTicketHooks.h"
#include "ai/EnemyHooks.h"
#include "combat/AttackName.h"
#include "combat/ICombatController.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "framework/match/DamageData.h"
#include "framework/match/InterfaceRef.h"
#include "platform/behaviour_tree/BehaviourTree.h"
#include "player/PlayerHooks.h"

class CutsceneBot;
class kv_AIAnimation;
class kv_AIShooterAgent;
namespace Velqo::Framework::AI {
class AIAttackTicketSystem;
}
struct TauntAudioLib;
namespace engine {
class AudioSource;
class NavMeshAgent;
} // namespace engine
namespace Velqo::Framework::Combat {
class AttackableObject;
class CombatAnimEventSystem;
class CombatStanceManager;
class ICombatStance;
} // namespace Velqo::Framework::Combat

class kv_FighterBrainBT : public engine::Component,
                          public Velqo::Framework::Combat::ICombatController,
                          public ITacticsBrain,
                          public IDeathTaunt {
public:
    using BrawlerAIType = Velqo::Framework::AI::BrawlerAIType;
    using AIAgentState = Velqo::Framework::AI::AIAgentState;

    // blackboard keys
    static constexpr const char* BB_Key_PlayerInRange = "PlayerInRange";
    static constexpr const char* BB_Key_IsDied = "IsDied";
    static constexpr const char* BB_Key_PlayingCombat = "PlayingCombat";
    static constexpr const char* BB_KEY_CanAttack = "CanAttack";
    static constexpr const char* BB_Key_RespondingToComms = "RespondingToComms";
    static constexpr const char* BB_Key_SelectedWP = "SelectedWP";
    static constexpr const char* BB_Key_AIState = "AIState";
    static constexpr const char* BB_ReceivedHelpRequest = "ReceivedHelpRequest";
    static constexpr const char* SharedBlackboardName = "bkv-ai";

    // "CombatState" values
    static constexpr float IDLE_CONVERSATION = -1.f;
    static constexpr float NORMAL_LOCO = 0.f;
    static constexpr float NORMAL_LOCO_WITH_WEAPON = 1.f;
    static constexpr float COMBAT_LOCO = 2.f;
    static constexpr float COMBAT_LOCO_WITH_WEAPON = 3.f;

    // delayed calls by name
    static constexpr const char* EnableMovementWhileWaitingMethod = "EnableMovementWhileWaitingForTicket";
    static constexpr const char* SetRandomIdleTypeMethod = "SetRandomIdleType";
    static constexpr float OutOfArenaCheckInterval = 3.f;
    // Tries of a random waiting spot before it is pushed out from the target instead.
    static constexpr int MaxWaitingSpotTries = 4;

    // designer data
    bool IsPatrollingDisabled = false;
    float findNextPatrolRadius = 30.f;
    float CoolDownTime = 1.2f;
    int Aggressiveness = 10; // percent
    std::shared_ptr<const TauntAudioLib> tauntAudioLib;

    // run-time state
    float singleAttackTime = 2.f;
    engine::Ref<kv_AIShooterAgent> agent; // the enemy's hub (AI)
    engine::Ref<kv_AIAnimation> AIAnim;   // the animator driver, whose overrideRun the movement sets
    engine::Ref<Velqo::Framework::Combat::CombatStanceManager> csm;
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> cae;
    engine::Ref<CutsceneBot> cutsceneBot; // the boss's entrance, whose flags hold the brain and the body back
    glm::vec3 homePosition{0.f};
    engine::Ref<engine::Transform> BB_PlayerTarget;
    engine::Ref<Velqo::Framework::Combat::AttackableObject> BB_PlayerTarget_AttackableObject;
    glm::vec3 BB_TargetPos{0.f};
    // A target handed over by an ally (or the brain's own perception) that wins over the
    // one the tree would pick itself.
    engine::Ref<engine::Transform> _overridenTarget;
    AIAgentState agentState = AIAgentState::Idle;
    Velqo::Framework::Combat::DamageData damageData;
    bool bodyVisible = true; // the body is shown (hidden until its camp is reached)
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<Velqo::Framework::AI::Alert::AlertListener> aiAlertListener;

    // movement
    float _waitingTicketFollowRange = 0.f;
    bool _canMoveWhileWaitingForTheTicket = true;
    bool canMoveFromTicketSystem = false;
    bool TauntCompleted = false;
    int count = 0;
    bool firstTimeNormalLoco = false;

    kv_FighterBrainBT();
    ~kv_FighterBrainBT() override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // life of the tree
    void StartBrain() override;
    void StopBrain();
    bool IsBrainStarted() const { return ownBlackboard_ != nullptr; }
    bool HasRunningTree() const override { return behaviorTree_ != nullptr; }
    bool CanMoveFromTicketSystem() const override { return canMoveFromTicketSystem; }
    void SetCanMoveFromTicketSystem(bool value) override { canMoveFromTicketSystem = value; }
    const std::shared_ptr<platform::bt::Blackboard>& OwnBlackboard() const { return ownBlackboard_; }
    void PlayerEntersCampSite(int campId);
    void ToggleSkinMeshes(bool enable) override;

    // An ally of the camp spotted `target`.
    void AlertAIAsAllyHasDetectedTheEnemy(engine::Transform* target);
    // IDeathTaunt: the player this enemy killed hears a taunt over its body.
    void PlayDeathTauntDialoug() override;
    // Alerts from the camp's dispatchers; the brain takes no action on them.
    void OnAlertReceived(Velqo::Framework::AI::Alert::AlertDispatcher*, const Velqo::Framework::AI::Alert::IAlertMessage&) {}
    void UpdateLastCombatPlayedTS(float value) override;

    // queries
    bool IsEngagedInCombat() const override;
    bool IsPlayerInRange() const override;
    bool Can_Attack() const;
    bool IsPlayingKnockedOutReaction() const override;
    BrawlerAIType GetBrawlerAIType() const;
    glm::vec3 position() const;
    // Distance to the last movement goal.
    float TargetDistance() const;

    // tree steps (public for the ticket system and the tests)
    void UpdateRange();
    void CheckAttackDistance();
    bool CanAttack() const;
    platform::bt::Result Attack();
    void OnDamageReceived(::AttackName reaction);

    // movement
    void FollowPlayer();
    platform::bt::Result RandomPatrol(bool shouldCancel);
    void MovementWhileWaitingForTheTicket(engine::Transform* tr);
    void StopMovementStartedDuringCombat() override;
    void EnableMovementWhileWaitingForTicket();
    void SetRandomIdleType();
    void RunTowards(const glm::vec3& to, float stoppingDistance, bool lookAt);
    void WalkTowards(const glm::vec3& to, float stoppingDistance, bool lookAt);
    void SetDestination(const glm::vec3& position, float stoppingDistance);
    void LookAt(const glm::vec3& targetPos, bool smooth);
    void LookAtTarget();
    void SetNormalLocomotion(bool enableBlending);
    void SetCombatLocomotion();
    void SetConversationState();
    void SetConversation();
    void PlayTauntDialoug() { TauntCompleted = true; } // no taunt library in this build

    // A waiting spot at `slot` (in the target's frame) around `target`; with random offsets
    // it is kept at least `minDistance` from the target, pushed straight out when the draws
    // keep landing too close.
    static glm::vec3 WaitingSpot(const engine::Transform& target, const glm::vec3& slot, bool randomOffset,
                                 float minDistance);

    // ICombatController
    bool CanContinueComboStreak(const Velqo::Framework::Combat::ICombatStance& stance) override;
    void ReduceStaminCost(int staminaCost) override;
    void ApplyDamage(Velqo::Framework::Combat::AttackableObject* enemy, int damage,
                     const Velqo::Framework::Combat::AttackAnimationData& data, const glm::vec3& hitPos,
                     engine::Collider* hitCollider) override;
    engine::Animator* animator() const override;
    engine::Transform* enemyTarget() const override { return BB_PlayerTarget.get(); }

private:
    platform::bt::NodePtr BuildTree();
    void SubscribeCombatEvents();
    void UnsubscribeCombatEvents();
    void OnStanceStarted(const Velqo::Framework::Combat::ICombatStance* stance);
    void OnStanceFinished(const Velqo::Framework::Combat::ICombatStance* stance);
    void OnAgentDeath() { StopBrain(); }
    engine::Routine OutOfArenaGuard();
    engine::NavMeshAgent* NavAgent();
    Velqo::Framework::AI::AIAttackTicketSystem* TicketQueries() const;
    IPlayerRestingState* RestingState();
    bool TicketSystemOn() const;
    bool IsAlive() const;
    // kv_AIAnimation.overrideRun: the brain is running, so the forward blend may pass the walk range.
    void SetOverrideRun(bool run);

    std::shared_ptr<platform::bt::Blackboard> sharedBlackboard_;
    std::shared_ptr<platform::bt::Blackboard> ownBlackboard_;
    InterfaceRef<IPlayerRestingState> restingState_;
    // The senses among the children (sight, then hearing), found on the first range check,
    // and what they settled on, asked again every SenseInterval.
    engine::Transform* SensedTarget();
    // What the senses from `from` on would settle on (into `target`), when each can tell
    // without settling.
    bool PreviewSenses(size_t from, engine::Transform*& target) const;
    static constexpr float SenseInterval = 0.1f;
    static constexpr int kSensePhases = 4;
    std::vector<InterfaceRef<IEnemySense>> senses_;
    bool sensesFound_ = false;
    float nextSensing_ = 0.f;
    engine::Ref<engine::Transform> sensed_;
    float nextRestingLookup_ = 0.f;
    std::unique_ptr<platform::bt::Root> behaviorTree_;
    bool subscribedCombat_ = false;
    bool subscribedCampSite_ = false;
    // The locomotion blend, set on every range check in combat.
    const engine::AnimatorParameterKey combatStateKey_{"CombatState"};
};
