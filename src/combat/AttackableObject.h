#pragma once
// How the combat framework sees a fighter without knowing whether it is the player or an
// enemy, and the single entry point of incoming melee damage, which applies blocking and
// god mode and passes the damage to the fighter's health. An enemy is recognised by its
// agent (ICombatAgent) on its object or a parent; the player by its network body
// (IPlayerFighter) there and its melee controller (IPlayerMeleeFighter) among its children.
#include "combat/AttackName.h"
#include "framework/match/DamageData.h"
#include "combat/FighterRoles.h"
#include "engine/Component.h"
#include "engine/StructureCache.h"
#include "framework/events/Multicast.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchTypes.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

namespace Velqo::Framework::Combat {

class AttackableObject : public engine::Component {
public:
    static constexpr const char* MeleeWeaponName = "Arms";

    Events::Multicast<> GotDamaged; // after damage was passed on
    int DamageReductionPercentageWhileBlock = 50; // of the damage a blocking fighter still takes
    float StaminaReductionAdjuster = 3.f;          // stamina a block costs on top of the damage taken

    void Awake() override;

    bool IsBot() const { return Agent() != nullptr; }
    Team GetTeam() const;
    engine::Transform* GetTarget() const;
    bool IsDead() const;
    // The one fighter this fighter's hit windows may hit, or null.
    AttackableObject* GetCurrentAttackableObject() const;
    bool IsPlayingCombatAction() const; // the player's melee controller; false for enemies
    bool IsBlockingEnabled() const;

    // `eReaction` is the reaction the attacker's step asks for; `isBlocking` this fighter's
    // block state as the attacker read it; `team` the local player's team.
    void ApplyDamage(DamageData& damageData, Team team, AttackName eReaction, bool isBlocking,
                     engine::Collider* hitCollider);

    IBlockStaminaCharge* StaminaManager() const { return staminaManager_.get(); }

private:
    ICombatAgent* Agent() const;
    IPlayerFighter* PlayerBody() const;
    IPlayerMeleeFighter* Melee() const;

    // Found among the children when created, or at the first block when added later.
    InterfaceRef<IBlockStaminaCharge> staminaManager_;
    // The role lookups above, asked for on every frame by the fighters' combat checks.
    engine::StructureCache<ICombatAgent> agent_;
    engine::StructureCache<IPlayerFighter> playerBody_;
    engine::StructureCache<IPlayerMeleeFighter> melee_;
};

} // namespace Velqo::Framework::Combat
