/*
 * Hands the player's model over from animation to physics at death, with the push going through a
 * BodyPartHandler.
 */
#include "combat/kv_BodyPartManager.h"

#include "combat/RagdollSystem.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"

namespace Velqo::Framework::Combat {

void kv_BodyPartManager::TriggerPlayerRagdoll() {
    // The animator goes first, since it would otherwise keep posing the bones.
    if (auto* animator = gameObject()->GetComponentInChildren<engine::Animator>(true)) animator->SetEnabled(false);
    BodyPartHandler* handler = lastHitCollider_ ? lastHitCollider_->GetComponent<BodyPartHandler>() : nullptr;
    // Also used when the struck collider carries no BodyPartHandler.
    if (!handler && pelvis) handler = pelvis->GetComponent<BodyPartHandler>();
    if (handler) {
        const engine::Transform* from = pelvis ? pelvis.get() : transform();
        // A pelvis facing (0, 0, 1) gives a push of (0, 0, -15).
        handler->GetDamage(-from->forward() * PlayerDeathPush);
    }
    if (playerAnimations) engine::Component::Destroy(playerAnimations.get());
    transform()->SetParent(nullptr);
}

} // namespace Velqo::Framework::Combat
