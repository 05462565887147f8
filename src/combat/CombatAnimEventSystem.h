#pragma once
// A fighter's combat event hub, on its animator's object: clip events (method
// "TriggerAnimationEvent" with a string), combat-state callbacks, the stance manager's
// stance events, health's damage-received event and the hit windows' hits all arrive here
// and go out to the listeners of the typed events below, in subscription order.
//
// The hub is the animator's root-motion receiver, so the engine no longer moves the fighter
// by root motion itself: the single relay set in OnRootMotionMovement does.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "combat/AttackName.h"
#include "engine/Component.h"
#include "framework/events/Callback.h"
#include "framework/events/Multicast.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

namespace Velqo::Framework::Combat {

class AttackableObject;
class ICombatStance;

class CombatAnimEventSystem : public engine::Component {
public:
    template <class... Args>
    using Event = Events::Multicast<Args...>;
    using StanceEvent = Event<const ICombatStance*>;
    using HitSuccessHandler = Events::Callback<AttackableObject*, const glm::vec3&, engine::Collider*, const std::string&>;

    // animator states (CombatAnimState): "Body" layer states, and states of other layers
    Event<> OnAttackAnimStateEnterEvent;
    Event<> OnAttackAnimStateExitEvent;
    Event<> OnReactAnimStateEnterEvent;
    Event<> OnReactAnimStateExitEvent;
    // stances (CombatStanceManager)
    StanceEvent OnCombatAttackStanceAboutToStart; // an enemy's attack, 0.3 s before it starts
    StanceEvent OnCombatStanceStarted;            // after its first step began
    StanceEvent OnCombatStanceFinished;           // played to its end
    StanceEvent OnCombatStanceAnimationChange;    // each step began
    // clip events
    Event<> OnAttackStartEvent;
    Event<> OnAttackEndEvent;
    Event<> OnReactStart; // nothing raises these two
    Event<> OnReactEnd;
    Event<> OnDamageRecoveryEvent;
    Event<> OnRootMotionStart; // a combat state of a layer other than "Body" entered
    Event<> OnRootMotionEnd;
    Event<const std::string&> OnAttackHitBoxStartEvent; // the clip event's name
    Event<const std::string&> OnAttackHitBoxEndEvent;
    Event<> OnAttackWeaponHitBoxStartEvent; // nothing raises these two
    Event<> OnAttackWeaponHitBoxEndEvent;
    // health
    Event<AttackName> OnDamageReceived; // the reaction to play
    // Holds at most one handler, set by assignment: the stance manager's for the step playing.
    HitSuccessHandler OnAttackHitSuccessEvent;
    Event<> OnAttackCancelEvent;
    Event<engine::Transform*> OnCloseGapEvent;
    // The root-motion relay, set by assignment.
    Events::Callback<> OnRootMotionMovement;

    CombatAnimEventSystem();

    // The clip-event entry; exact, case-sensitive names; unknown names are ignored.
    void TriggerAnimationEvent(const std::string& animEvent);
    void TriggerDamageReceivedEvent(AttackName hitRegion);
    void TriggerAttackHitSuccessEvent(AttackableObject* enemy, const glm::vec3& hitPosition, engine::Collider* hitCollider,
                                      const std::string& animName);
    void TriggerAttackCancelEvent();
    void TriggerCloseGapEvent(engine::Transform* target);
    void TriggerAttackAnimStateEnter(bool attack);
    void TriggerAttackAnimStateExit(bool attack);

    bool WantsRootMotion() const override { return true; }
    void OnAnimatorMove(const glm::vec3& deltaPosition, float deltaYawDegrees) override;

private:
    // The copy of OnRootMotionMovement that is called, so a relay that replaces itself
    // finishes on the copy; kept while the relay stays the same target and method.
    std::shared_ptr<const Events::Callback<>> relayCopy_;
};

} // namespace Velqo::Framework::Combat
