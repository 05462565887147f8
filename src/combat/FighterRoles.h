#pragma once
// What the combat framework needs from the fighters' own pieces, which are built on top of
// it: the enemy agent and health, the player's network body, melee controller, health and
// stamina, the attack-ticket system, the weapons manager and the weapon effect. Each is an
// interface that one of their components implements; the framework finds it on the
// fighter's objects (or, for the ticket system, by a scene search) and, without it, treats
// the fighter as one without that piece.
#include <string>

#include <glm/vec3.hpp>

#include "combat/AttackName.h"
#include "framework/match/MatchTypes.h"
#include "framework/settings/kv_GunInfo.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
} // namespace engine

namespace Velqo::Framework::Combat {

class AttackableObject;
struct DamageData;

// The enemy's hub component (kv_AIShooterAgent), on the enemy's object or a parent.
class ICombatAgent {
public:
    virtual ~ICombatAgent() = default;
    virtual Team AgentTeam() const = 0;
    virtual engine::Transform* AgentTarget() const = 0; // null without a target
    virtual bool AgentIsDead() const = 0;
    virtual bool AgentIsBlocking() const = 0;
    // The collider the last hit struck; the death push starts there.
    virtual void SetAgentHitReactingCollider(engine::Collider* collider) = 0;
    virtual int AgentCampId() const = 0;
    virtual GunType AgentWeaponType() const = 0;
};

// The enemy's health (kv_AIShooterHealth), among the agent's parents.
class ICombatAgentHealth {
public:
    virtual ~ICombatAgentHealth() = default;
    virtual void DoDamage(int damage, const std::string& weaponName, const glm::vec3& direction, int attackerViewId,
                          bool fromBot, Team team, bool isHeadShot, int hitBoxId, AttackName reaction) = 0;
};

// The player's network body (kv_PlayerNetwork), on the player's object or a parent.
class IPlayerFighter {
public:
    virtual ~IPlayerFighter() = default;
    virtual Team PlayerTeam() const = 0;
    virtual engine::Transform* PlayerHeadTarget() const = 0;
    virtual bool PlayerIsDead() const = 0;
};

// The player's melee controller (PlayerMeleeComboAnimation), among the player's children.
class IPlayerMeleeFighter {
public:
    virtual ~IPlayerMeleeFighter() = default;
    virtual AttackableObject* CurrentAttackTarget() const = 0;
    virtual bool MeleeIsBlocking() const = 0;
    virtual bool MeleeIsPlayingStance() const = 0;
};

// The player's health (kv_PlayerHealthManager), on the player's object.
class IPlayerDamageReceiver {
public:
    virtual ~IPlayerDamageReceiver() = default;
    virtual bool ReceiverIsDead() const = 0;
    virtual void GetDamage(const DamageData& damageData, AttackName reaction) = 0;
};

// The player's stamina (kv_StaminaManager), among the player's children.
class IBlockStaminaCharge {
public:
    virtual ~IBlockStaminaCharge() = default;
    // Takes exactly `stamina` off: the block's whole cost, adjuster included, charged once.
    virtual void ChargeBlockStamina(float stamina) = 0;
};

// The attack-ticket system (held by the bot roster): keeps a whole camp engaged.
class ICombatEngagementTracker {
public:
    virtual ~ICombatEngagementTracker() = default;
    virtual void UpdateLastCombatPlayedTSForAIs(float timeStamp, int campId) = 0;
};

// The local player's weapons manager (kv_GunManager).
class IHeldWeaponSource {
public:
    virtual ~IHeldWeaponSource() = default;
    // The object of the weapon in hand, or null.
    virtual engine::GameObject* HeldWeaponObject() const = 0;
};

// A melee weapon's effect component (WeaponEffect), on the weapon object.
class IWeaponHitEffectSource {
public:
    virtual ~IWeaponHitEffectSource() = default;
    // Pool name of the effect made where the weapon hits.
    virtual std::string HitEffectName() const = 0;
};

} // namespace Velqo::Framework::Combat
