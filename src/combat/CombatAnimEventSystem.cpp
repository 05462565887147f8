/*
 * Turns string clip events and direct trigger calls into the typed events that the rest of the
 * fighter listens to. Clip events come in through one method registered by name and are sorted by
 * exact text; hit box events keep their name as an argument so that listeners can pick out their
 * own limb. Most triggers are plain broadcasts, but hit success and root motion each go to a
 * single assigned callback, which is copied before it is called because it may be reassigned while
 * it runs.
 */
#include "combat/CombatAnimEventSystem.h"

#include <array>
#include <string_view>

namespace Velqo::Framework::Combat {

namespace {
// These must match the strings in the animation clips letter for letter, since a name missing from
// both tables raises no event.
constexpr std::array<std::string_view, 5> kHitBoxStarts = {"left_arm_hitbox_start", "right_arm_hitbox_start",
                                                           "left_leg_hitbox_start", "right_leg_hitbox_start",
                                                           "weapon_hitbox_start"};
constexpr std::array<std::string_view, 5> kHitBoxEnds = {"left_arm_hitbox_end", "right_arm_hitbox_end",
                                                         "left_leg_hitbox_end", "right_leg_hitbox_end",
                                                         "weapon_hitbox_end"};

bool IsOneOf(const std::string& name, const std::array<std::string_view, 5>& names) {
    for (auto n : names)
        if (name == n) return true;
    return false;
}
} // namespace

CombatAnimEventSystem::CombatAnimEventSystem() {
    // Registered under a string because clip events name their method as text; the first argument
    // is the event name.
    RegisterMethod("TriggerAnimationEvent", [this](const engine::MethodArgs& args) {
        TriggerAnimationEvent(engine::MethodArg<std::string>(args, 0));
    });
}

void CombatAnimEventSystem::TriggerAnimationEvent(const std::string& animEvent) {
    if (animEvent == "attack_start") OnAttackStartEvent.Invoke();
    else if (animEvent == "attack_end") OnAttackEndEvent.Invoke();
    else if (animEvent == "damage_recovery") OnDamageRecoveryEvent.Invoke();
    else if (IsOneOf(animEvent, kHitBoxStarts)) OnAttackHitBoxStartEvent.Invoke(animEvent);
    else if (IsOneOf(animEvent, kHitBoxEnds)) OnAttackHitBoxEndEvent.Invoke(animEvent);
    // "rootmotion_start"/"rootmotion_end" are accepted and do nothing: root motion follows
    // the combat states' enter and exit instead.
}

void CombatAnimEventSystem::TriggerDamageReceivedEvent(AttackName hitRegion) { OnDamageReceived.Invoke(hitRegion); }

void CombatAnimEventSystem::TriggerAttackHitSuccessEvent(AttackableObject* enemy, const glm::vec3& hitPosition,
                                                         engine::Collider* hitCollider, const std::string& animName) {
    // Copied first: the handler clears itself.
    const HitSuccessHandler handler = OnAttackHitSuccessEvent;
    // A handler that is unset or whose target is gone is skipped, and the hit is then dropped
    // without a fallback.
    if (handler && handler.IsAlive()) handler(enemy, hitPosition, hitCollider, animName);
}

void CombatAnimEventSystem::TriggerAttackCancelEvent() { OnAttackCancelEvent.Invoke(); }

void CombatAnimEventSystem::TriggerCloseGapEvent(engine::Transform* target) { OnCloseGapEvent.Invoke(target); }

// Only reactions switch root motion, and they do so before the state event, so listeners of the
// enter event run with it already started. The exit method keeps the same order.
void CombatAnimEventSystem::TriggerAttackAnimStateEnter(bool attack) {
    if (attack) {
        OnAttackAnimStateEnterEvent.Invoke();
        return;
    }
    OnRootMotionStart.Invoke();
    OnReactAnimStateEnterEvent.Invoke();
}

void CombatAnimEventSystem::TriggerAttackAnimStateExit(bool attack) {
    if (attack) {
        OnAttackAnimStateExitEvent.Invoke();
        return;
    }
    OnRootMotionEnd.Invoke();
    OnReactAnimStateExitEvent.Invoke();
}

// The animator's own deltas are ignored: the relay is called only as a signal that a move is due.
void CombatAnimEventSystem::OnAnimatorMove(const glm::vec3&, float) {
    // A lambda relay is copied afresh each time: a copy kept across calls would keep its state.
    if (!relayCopy_ || OnRootMotionMovement.Token() || !(*relayCopy_ == OnRootMotionMovement))
        relayCopy_ = std::make_shared<const Events::Callback<>>(OnRootMotionMovement);
    // This second share keeps the callback alive until it returns, even if the call leads back
    // here and relayCopy_ is replaced.
    const std::shared_ptr<const Events::Callback<>> relay = relayCopy_;
    if (*relay && relay->IsAlive()) (*relay)();
}

} // namespace Velqo::Framework::Combat
