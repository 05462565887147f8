#pragma once
// What the combat framework asks of a fighter's controller: the player's melee controller
// and the enemy brain implement it.
#include <glm/vec3.hpp>

namespace engine {
class Animator;
class Collider;
class Transform;
} // namespace engine

namespace Velqo::Framework::Combat {

class AttackableObject;
class ICombatStance;
struct AttackAnimationData;

class ICombatController {
public:
    virtual ~ICombatController() = default;
    // Asked at a combo step's end point.
    virtual bool CanContinueComboStreak(const ICombatStance& stance) = 0;
    // Stamina hook; the framework never calls it (the stamina component charges per step).
    virtual void ReduceStaminCost(int staminaCost) = 0;
    // Delivers one landed hit with the damage this fighter rolled when the step began.
    virtual void ApplyDamage(AttackableObject* ao, int damage, const AttackAnimationData& animData,
                             const glm::vec3& hitPos, engine::Collider* hitCollider) = 0;
    virtual engine::Animator* animator() const = 0;
    // The transform the fighter is attacking, or null.
    virtual engine::Transform* enemyTarget() const = 0;
};

} // namespace Velqo::Framework::Combat
