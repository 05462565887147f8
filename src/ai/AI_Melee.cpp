/*
 * Turns a trigger contact into damage on the player, once the enemy's own colliders and dead
 * targets are ruled out.
 */
#include "ai/AI_Melee.h"

#include "combat/FighterRoles.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

using namespace Velqo::Framework::Combat;

void AI_Melee::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    engine::Transform* root = other->transform()->root();
    if (root == transform()->root()) return; // the enemy's own body
    damageData.Damage = Damage;
    damageData.Direction = other->transform()->position();
    damageData.Cause = DamageCause::Bot;
    auto* health = root->gameObject()->GetComponentInChildren<IPlayerDamageReceiver>(true);
    if (!health || health->ReceiverIsDead()) return;
    health->GetDamage(damageData, AttackName::None);
    // Reached only after damage was dealt, so touching a wall or a dead player leaves the limb
    // scanning.
    gameObject()->SetActive(false);
}
