#pragma once
// Each fighter's stance manager: its controller asks it to play a stance by name; it finds
// the stance in the fighter's holder, decides whether it may replace the one playing, plays
// it through its stance player, raises the stance events on the fighter's hub, routes the
// one landed hit of each attack step to the controller and tracks engagement.
//
// Attacks are requested unforced, so a tap during an attack never interrupts it; reactions
// are forced, so they cut any stance short. An enemy's attack is announced at once and
// starts 0.3 s later. Each attack step's damage is rolled by this fighter when the step
// begins with a target, and kept per fighter: two fighters playing the same shared stance
// deliver their own rolls.
#include <limits>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "combat/CombatAnimationController.h"
#include "combat/CombatStance.h"
#include "combat/CombatStancePlayer.h"
#include "combat/ICombatController.h"
#include "combat/ICombatStanceEventsDispatcher.h"
#include "engine/Component.h"
#include "engine/media/Audio.h"
#include "engine/physics/CharacterController.h"
#include "framework/match/InterfaceRef.h"

namespace Velqo::Framework::Combat {

class AttackableObject;
class CombatAnimEventSystem;

class CombatStanceManager : public engine::Component, public ICombatStanceEventsDispatcher {
public:
    static constexpr const char* DelayedAttackMethod = "ChangeCombatAttackStanceWithDelay";
    static constexpr float EnemyAttackDelayInSecs = 0.3f;

    std::shared_ptr<const CombatStanceHolder> stanceHolder;
    engine::Ref<engine::AudioSource> audioSource; // step and impact sounds
    // Seconds after the last landed hit during which the fighter still counts as engaged.
    float combatRetreatThresholdTimeInSecs = 0.f;

    CombatStanceManager();

    // Called once by the fighter's controller when it is enabled. Claims the hub's
    // root-motion relay (replacing any earlier one).
    void Initialize(ICombatController* combatController, CombatAnimEventSystem* cae,
                    float combatRetreatThresholdTimeInSecs);

    // requests
    void Play(AttackName aStance, bool forceOverrideStance);
    void ChangeCombatStance(std::shared_ptr<const ICombatStance> newCombatStance, bool forceOverrideStance);
    // The delayed start of an enemy's attack: plays whatever the latest Play asked for,
    // unless the fighter died meanwhile.
    void ChangeCombatAttackStanceWithDelay();

    // queries
    bool IsPlayingCombat() const { return currentCombatStance_ != nullptr; }
    bool IsGrounded() const;
    bool IsEngagedInCombat() const;
    void UpdateLastCombatPlayedTS(float value) { lastCombatPlayedTS_ = value; }
    float LastCombatPlayedTS() const { return lastCombatPlayedTS_; }
    const std::shared_ptr<const CombatStanceHolder>& GetStanceHolder() const { return stanceHolder; }
    // The named attack stance's cost; 0 (with a warning) for any other name.
    float GetStaminaCost(AttackName stanceName) const;
    // The damage this fighter rolled last for `stance` (its designer value before any roll).
    int GetAttackDamage(const CombatAttackStance& stance);
    const std::shared_ptr<const ICombatStance>& CurrentCombatStance() const { return currentCombatStance_; }
    CombatStancePlayer& StancePlayer() { return combatStancePlayer_; }
    CombatAnimationController& AnimController() { return animController_; }

    // The root-motion relay: moves the fighter by the animator's motion while the step
    // applies root motion (through the character mover when there is one).
    void UpdateRootAnimation();

    void FixedUpdate() override;

    // dispatcher
    void OnBeginCurrentStance(const ICombatStance& stance) override;
    void OnCompletedCurrentStance(const ICombatStance& stance) override;
    void OnCancelledCurrentStance(const ICombatStance& stance) override;
    void OnCurrentStanceAnimationChange(const ICombatStance& stance, const AnimationData& animationData) override;
    void OnRegisterCollision(const CombatAttackStance& stance, const AttackAnimationData& animationData) override;
    void OnRemoveCollision(const ICombatStance& stance) override;

private:
    void OnAttackHit(const CombatAttackStance& stance, const AttackAnimationData& step, AttackableObject* victim,
                     const glm::vec3& hitPos, engine::Collider* hitCollider);

    InterfaceRef<ICombatController> combatController_;
    CombatAnimationController animController_;
    CombatStancePlayer combatStancePlayer_;
    std::shared_ptr<const ICombatStance> currentCombatStance_;
    engine::Ref<CombatAnimEventSystem> cae_;
    // Game time of the last landed hit; never, until the first.
    float lastCombatPlayedTS_ = -std::numeric_limits<float>::infinity();
    engine::Ref<AttackableObject> selfRef_;
    engine::Ref<engine::CharacterController> characterController_;
    std::shared_ptr<const ICombatStance> nextStance_; // the latest Play's request
    bool overrideStance_ = false;
};

} // namespace Velqo::Framework::Combat
