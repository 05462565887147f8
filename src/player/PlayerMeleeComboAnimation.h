#pragma once
// The player's melee controller: turns the combat buttons (or, off mobile, mouse and keys)
// into stances, lets auto-targeting pick the target and walk the player into range, refuses
// attacks before the match, while blocking or resting, picks the stance for the held weapon,
// hands the attack ticket to the attacked enemy, decides whether a combo continues, delivers
// landed hits, wears the held weapon, plays hit reactions, switches the animator between
// normal and combat locomotion and starts the final-blow slow motion.
#include <string>

#include <glm/vec3.hpp>

#include "combat/AttackForce.h"
#include "combat/AttackName.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatStanceManager.h"
#include "combat/FighterRoles.h"
#include "combat/ICombatController.h"
#include "engine/animation/Animator.h"
#include "framework/match/DamageData.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_TouchHelperHooks.h"

class AutoTargetingCS;
class kv_GunManager;
class kv_StaminaManager;
class kv_TouchAndHoldButton;

// What a landed hit or an attack reaches above the player: each is found through the
// engine's index (or on the enemy), and without one the step is skipped.

// The enemy agent: the step's push, used for its body should the hit kill it.
class IMeleeHitRecipient {
public:
    virtual ~IMeleeHitRecipient() = default;
    virtual void SetAttackForce(const Velqo::Framework::Combat::AttackForce& force) = 0;
};

// The bot roster: whether an enemy is the last one alive in its camp.
class ICampSurvivorCount {
public:
    virtual ~ICampSurvivorCount() = default;
    virtual bool IsLastEnemyAliveOnCamp(const Velqo::Framework::Combat::ICombatAgent& agent) const = 0;
};

// The attack-ticket system: the enemy the player attacks takes the ticket.
class IAttackTicketOverride {
public:
    virtual ~IAttackTicketOverride() = default;
    virtual void OverrideAttackTicketHolder(Velqo::Framework::Combat::ICombatAgent* agent) = 0;
};

class PlayerMeleeComboAnimation : public kv_UpdatableBehaviour,
                                  public Velqo::Framework::Combat::ICombatController,
                                  public Velqo::Framework::Combat::IPlayerMeleeFighter {
    KV_UPDATABLE(PlayerMeleeComboAnimation)
public:
    using AttackableObject = Velqo::Framework::Combat::AttackableObject;
    using ICombatStance = Velqo::Framework::Combat::ICombatStance;
    using AttackAnimationData = Velqo::Framework::Combat::AttackAnimationData;

    static constexpr float NORMAL_LOCO = 0.f;
    static constexpr float NORMAL_LOCO_WITH_WEAPON = 1.f;
    static constexpr float COMBAT_LOCO = 2.f;
    static constexpr float COMBAT_LOCO_WITH_WEAPON = 3.f;
    static constexpr float lastInputExpiryTimeInSecs = 0.2f;
    static constexpr float LocomotionDampTime = 0.3f;
    static constexpr float IdleCombatPoseSecs = 2.f;
    static constexpr float SlowMotionRegainDelay = 2.f;
    static constexpr int FirstMeleeWeaponId = 8; // ids above 7 are breakable melee weapons
    static constexpr const char* HitDustPool = "hitdust";
    static constexpr const char* CombatStateParam = "CombatState";
    static constexpr const char* MeleeWeaponParam = "MeleeWeapon";
    static constexpr const char* BlockedParam = "Blocked";

    engine::Ref<engine::Animator> animatorRef; // designer-set: the player's animator
    engine::Ref<AttackableObject> currentAttackTarget;
    Velqo::Framework::Combat::DamageData damageData;
    AttackName playerLastInput = AttackName::None;
    float playerLastInputTS = -1e9f;
    bool IsBlockEnabled = false;
    bool isResting = false;
    bool waitingNormalLoc = false;
    bool continueInNormalLoc = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    // ICombatController
    bool CanContinueComboStreak(const ICombatStance& stance) override;
    void ReduceStaminCost(int) override {}
    void ApplyDamage(AttackableObject* enemy, int damage, const AttackAnimationData& data, const glm::vec3& hitPos,
                     engine::Collider* hitColliderInfo) override;
    engine::Animator* animator() const override { return animatorRef.get(); }
    engine::Transform* enemyTarget() const override;

    // IPlayerMeleeFighter
    AttackableObject* CurrentAttackTarget() const override { return currentAttackTarget.get(); }
    bool MeleeIsBlocking() const override { return IsBlockEnabled; }
    bool MeleeIsPlayingStance() const override { return IsPlayingCombat(); }

    // button entries
    void OnAttack();
    void OnAbility1();
    void OnAbility2();
    // the actions handed to auto-targeting
    void TapAttack();
    void Skill1();
    void Skill2();
    bool PlayAttack(AttackName attack);
    bool CanStart() const;
    void OnEvade();
    void OnTapAndHoldActive() { _isTapAndHoldActive = true; }
    void OnTapAndHoldInActive() { _isTapAndHoldActive = false; }
    void OnBlockEnabled();
    void OnBlockDisabled();
    void SetMeleeWeapon();
    void OnRestButtonClicked() { TurnBlockOff(); }
    void OnRestingStart() { isResting = true; }
    void OnRestingComplete() { isResting = false; }
    void RestButtonVisible() { TurnBlockOff(); }
    void RestButtonInvisible() {}
    void OnDamageReceived(AttackName hitReaction);
    void OnCombatStanceStarted(const ICombatStance* stance);
    void OnCombatStanceFinished(const ICombatStance* stance);
    void OnDamageRecoveryEvent() {}
    void TapHoldAttack() {}
    void OnAttackTapAndHold() {}
    void TapHoldAnimationFinished() {}
    bool IsPlayingCombat() const;
    float GetCombatState() const;
    void UpdateCombatState();
    void SetCombatLocomotion();
    void SetNormalLocomotion();

    bool IsTapAndHoldActive() const { return _isTapAndHoldActive; }
    // The stance a tap plays with the held weapon; None for a weapon kind without one.
    AttackName TapStanceForHeldWeapon() const;
    // "MeleeWeapon": 0 none, 1 club, 2 axe, 3 pipe.
    int MeleeWeaponValue() const;

private:
    bool CheckValidAttackInput(AttackName stanceName) const;
    void TurnBlockOff();
    bool MeleeWeaponEquiped() const;
    bool IsLocalControlAllowed() const;
    void DesktopInput();
    void StartFinalBlowSlowMotion();
    void Subscribe();
    void Unsubscribe();
    engine::Routine BlendToIdle();
    PlayerState MoveState() const;

    engine::Ref<kv_GunManager> _gunManager;
    engine::Ref<AutoTargetingCS> _autoTargetingCS;
    engine::Ref<AttackableObject> selfRef;
    engine::Ref<Velqo::Framework::Combat::CombatStanceManager> csm;
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> cae;
    engine::Ref<kv_StaminaManager> staminaManager;
    engine::Ref<kv_FirstPersonController> firstPersonController;
    bool _isTapAndHoldActive = false;
    bool local_ = false;
    bool touchSubscribed_ = false;
    bool subscribed_ = false;
    // The locomotion blend, set on every frame.
    const engine::AnimatorParameterKey combatStateKey_{CombatStateParam};
};

// Swaps the attack button's sprites for the held weapon kind.
class UpdateCombatIcon : public engine::Component, public IWeaponCombatIcon {
public:
    enum class CombatButton { Attack = 0 };

    CombatButton combatButton = CombatButton::Attack;
    engine::Ref<kv_TouchAndHoldButton> _touchAndHoldButton;

    void UpdateIcon(GunType gunType) override;
};
