/*
 * Hub events open and close a flag, and the relay, when invoked, copies the animator's movement
 * for that frame onto the AttackableObject found on this object or a parent. Awake makes the
 * subscriptions and OnDestroy undoes them.
 */
#include "combat/RootMotionComponent.h"

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "engine/GameObject.h"

namespace Velqo::Framework::Combat {

void RootMotionComponent::Awake() {
    m_animator = GetComponent<engine::Animator>();
    m_actor = gameObject()->GetComponentInParent<AttackableObject>();
    cae = GetComponent<CombatAnimEventSystem>();
    if (!cae) return;
    cae->OnRootMotionStart.Add({this, &RootMotionComponent::RootMotionOn});
    cae->OnRootMotionEnd.Add({this, &RootMotionComponent::RootMotionOff});
    // A cancelled attack also stops the motion, without waiting for the end event.
    cae->OnAttackCancelEvent.Add({this, &RootMotionComponent::RootMotionOff});
    // Assignment, not Add: the relay has one holder, and this replaces any earlier one.
    cae->OnRootMotionMovement = Relay();
}

void RootMotionComponent::OnDestroy() {
    if (!cae) return;
    cae->OnRootMotionStart.Remove({this, &RootMotionComponent::RootMotionOn});
    cae->OnRootMotionEnd.Remove({this, &RootMotionComponent::RootMotionOff});
    cae->OnAttackCancelEvent.Remove({this, &RootMotionComponent::RootMotionOff});
    // Only our own claim: the stance manager may hold the relay by now.
    if (cae->OnRootMotionMovement == Relay()) cae->OnRootMotionMovement = {};
}

void RootMotionComponent::UpdateRootMotion() {
    engine::Animator* anim = m_animator.get();
    AttackableObject* actor = m_actor.get();
    if (!rootMotion_ || !anim || !actor) return;
    const glm::vec3 delta = anim->deltaPosition();
    // A frame without movement is skipped whole, its rotation included.
    if (delta == glm::vec3(0.f)) return;
    engine::Transform* t = actor->transform();
    t->SetPosition(t->position() + delta);
    t->SetForward(anim->deltaRotation() * t->forward());
}

} // namespace Velqo::Framework::Combat
