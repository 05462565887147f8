/*
 * Answers questions about a fighter and takes the melee damage aimed at it. Each query asks the
 * enemy agent first and turns to the player's interfaces only when there is no agent, so an object
 * with both counts as an enemy; with neither, it gets a neutral answer such as Team::None, null or
 * false. ApplyDamage makes the same choice to find the health that receives the hit, and changes
 * the caller's DamageData on the way.
 */
#include "combat/AttackableObject.h"

#include <cmath>

#include "combat/kv_BodyPartManager.h"
#include "engine/GameObject.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"

namespace Velqo::Framework::Combat {

void AttackableObject::Awake() { staminaManager_ = gameObject()->GetComponentInChildren<IBlockStaminaCharge>(true); }

ICombatAgent* AttackableObject::Agent() const {
    return agent_.Get([this] { return gameObject()->GetComponentInParent<ICombatAgent>(); });
}
IPlayerFighter* AttackableObject::PlayerBody() const {
    return playerBody_.Get([this] { return gameObject()->GetComponentInParent<IPlayerFighter>(); });
}
IPlayerMeleeFighter* AttackableObject::Melee() const {
    return melee_.Get([this] { return gameObject()->GetComponentInChildren<IPlayerMeleeFighter>(true); });
}

Team AttackableObject::GetTeam() const {
    if (auto* agent = Agent()) return agent->AgentTeam();
    if (auto* body = PlayerBody()) return body->PlayerTeam();
    return Team::None;
}

engine::Transform* AttackableObject::GetTarget() const {
    if (auto* agent = Agent()) return agent->AgentTarget();
    if (auto* body = PlayerBody()) return body->PlayerHeadTarget();
    return nullptr;
}

bool AttackableObject::IsDead() const {
    if (auto* agent = Agent()) return agent->AgentIsDead();
    if (auto* body = PlayerBody()) return body->PlayerIsDead();
    return false;
}

// An enemy's target is a bare transform, so the AttackableObject must sit on that very object; its
// parents and children are not searched, and a target without one gives null.
AttackableObject* AttackableObject::GetCurrentAttackableObject() const {
    if (auto* agent = Agent()) {
        engine::Transform* target = agent->AgentTarget();
        return target ? target->gameObject()->GetComponent<AttackableObject>() : nullptr;
    }
    if (auto* melee = Melee()) return melee->CurrentAttackTarget();
    return nullptr;
}

bool AttackableObject::IsPlayingCombatAction() const {
    // Checked first so that a melee controller found among an enemy's children is never consulted.
    if (IsBot()) return false;
    auto* melee = Melee();
    return melee && melee->MeleeIsPlayingStance();
}

bool AttackableObject::IsBlockingEnabled() const {
    if (auto* agent = Agent()) return agent->AgentIsBlocking();
    if (auto* melee = Melee()) return melee->MeleeIsBlocking();
    return false;
}

// Blocking is applied first, then god mode, then the hand-over to health. The reduced amount is
// written back into `damageData`, so the caller sees it after the call.
void AttackableObject::ApplyDamage(DamageData& damageData, Team team, AttackName eReaction, bool isBlocking,
                                   engine::Collider* hitCollider) {
    const kv_GameData* settings = kv_GameData::Instance();
    const bool godMode = settings && settings->GodMode;

    // With 25 damage and 50 percent, 12.5 rounds up to 13, and the block costs 3 + 13 = 16
    // stamina. The charge is made before god mode changes the damage, so it follows the blocked
    // amount.
    if (isBlocking) {
        // Rounded up: a blocked hit always costs at least a point unless the percentage is 0.
        damageData.Damage = static_cast<int>(
            std::ceil(static_cast<double>(damageData.Damage) * DamageReductionPercentageWhileBlock / 100.0));
        if (!staminaManager_) staminaManager_ = gameObject()->GetComponentInChildren<IBlockStaminaCharge>(true);
        if (auto* stamina = staminaManager_.get())
            stamina->ChargeBlockStamina(StaminaReductionAdjuster + static_cast<float>(damageData.Damage));
    }

    if (ICombatAgent* agent = Agent()) {
        if (hitCollider) agent->SetAgentHitReactingCollider(hitCollider);
        if (godMode) damageData.Damage = settings->GodmodeDamage;
        // ICombatAgent is a role interface, so the cast reaches the component behind it, whose
        // object starts the health search. An agent that is not a component yields no health.
        auto* agentComponent = dynamic_cast<engine::Component*>(agent);
        auto* health = agentComponent ? agentComponent->gameObject()->GetComponentInParent<ICombatAgentHealth>() : nullptr;
        if (health)
            health->DoDamage(damageData.Damage, MeleeWeaponName, damageData.Direction, kv_GameManager::LocalPlayerViewID,
                             false, team, false, 0, eReaction);
    } else {
        auto* health = GetComponent<IPlayerDamageReceiver>();
        if (!health || health->ReceiverIsDead()) return;
        // Recorded before GetDamage, so code run by that call already finds this hit's collider.
        if (auto* bodyParts = gameObject()->GetComponentInChildren<kv_BodyPartManager>(true))
            bodyParts->SetLastHitCollider(hitCollider);
        // The hit is still passed on with zero damage, so the receiver gets its reaction even in
        // god mode.
        if (godMode) damageData.Damage = 0;
        health->GetDamage(damageData, eReaction);
    }
    GotDamaged.Invoke();
}

} // namespace Velqo::Framework::Combat
