/*
 * Detects the hits of one body part. A hit box start event whose name equals this component's own
 * opens a window, and while it is open each physics step tests a sphere around the part against
 * the fighter's current target only. The first touching collider is reported to the hub and closes
 * the window, so one window lands at most one hit.
 */
#include "combat/CombatCollisionComponent.h"

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace Velqo::Framework::Combat {

void CombatCollisionComponent::Start() {
    selfRef_ = gameObject()->GetComponentInParent<AttackableObject>();
    cae_ = gameObject()->GetComponentInParent<CombatAnimEventSystem>();
    if (!cae_) return; // inert without a hub
    cae_->OnAttackHitBoxStartEvent.Add({this, &CombatCollisionComponent::OnHitBoxStart});
    cae_->OnAttackHitBoxEndEvent.Add({this, &CombatCollisionComponent::OnHitBoxEnd});
    cae_->OnAttackCancelEvent.Add({this, &CombatCollisionComponent::OnCancel});
}

// Removes exactly what Start added, so the hub keeps no callbacks to a destroyed component.
void CombatCollisionComponent::OnDestroy() {
    if (!cae_) return;
    cae_->OnAttackHitBoxStartEvent.Remove({this, &CombatCollisionComponent::OnHitBoxStart});
    cae_->OnAttackHitBoxEndEvent.Remove({this, &CombatCollisionComponent::OnHitBoxEnd});
    cae_->OnAttackCancelEvent.Remove({this, &CombatCollisionComponent::OnCancel});
}

void CombatCollisionComponent::OnHitBoxStart(const std::string& name) {
    if (name == eventToActive) bEnableCollision_ = true;
}

// Any end event closes every body window of the fighter.
void CombatCollisionComponent::OnHitBoxEnd(const std::string&) { bEnableCollision_ = false; }

void CombatCollisionComponent::OnCancel() { bEnableCollision_ = false; }

void CombatCollisionComponent::FixedUpdate() {
    if (!bEnableCollision_ || !selfRef_ || !cae_) return;
    AttackableObject* target = selfRef_->GetCurrentAttackableObject();
    // The window stays open here, so a target gained later in the same swing can still be hit.
    if (!target || target->IsDead()) return;
    const glm::vec3 position = transform()->position();
    for (engine::Collider* collider : engine::Physics::OverlapSphere(position, radius, layerMask)) {
        // Searched through the parents because a fighter's colliders may sit on its limbs; other
        // fighters and scenery in the sphere are passed over.
        if (collider->gameObject()->GetComponentInParent<AttackableObject>() != target) continue;
        // Closed before the report, so a window that the handler opens in response is not shut
        // again afterwards.
        bEnableCollision_ = false;
        cae_->TriggerAttackHitSuccessEvent(target, position, collider, eventToActive);
        return;
    }
}

} // namespace Velqo::Framework::Combat
