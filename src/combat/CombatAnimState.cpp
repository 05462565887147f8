/*
 * Forwards animator state changes to the event hub on the animator's own object, and does nothing
 * if there is none. The attack layer's index is looked up by name at every callback, so layers may
 * be reordered but not renamed.
 */
#include "combat/CombatAnimState.h"

#include "engine/GameObject.h"

#include "combat/CombatAnimEventSystem.h"
#include "engine/animation/Animator.h"

namespace Velqo::Framework::Combat {

void CombatAnimState::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int layerIndex) {
    if (auto* hub = animator.GetComponent<CombatAnimEventSystem>())
        hub->TriggerAttackAnimStateEnter(layerIndex == animator.GetLayerIndex(AttackLayerName));
}

void CombatAnimState::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int layerIndex) {
    if (auto* hub = animator.GetComponent<CombatAnimEventSystem>())
        hub->TriggerAttackAnimStateExit(layerIndex == animator.GetLayerIndex(AttackLayerName));
}

} // namespace Velqo::Framework::Combat
