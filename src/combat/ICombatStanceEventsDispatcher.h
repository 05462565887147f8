#pragma once
// How the stance player reports what happens to the stance it plays (the stance manager
// turns these into hub events).
namespace Velqo::Framework::Combat {

class ICombatStance;
class CombatAttackStance;
struct AnimationData;
struct AttackAnimationData;

class ICombatStanceEventsDispatcher {
public:
    virtual ~ICombatStanceEventsDispatcher() = default;
    virtual void OnBeginCurrentStance(const ICombatStance& stance) = 0;
    virtual void OnCompletedCurrentStance(const ICombatStance& stance) = 0;
    virtual void OnCancelledCurrentStance(const ICombatStance& stance) = 0;
    virtual void OnCurrentStanceAnimationChange(const ICombatStance& stance, const AnimationData& animationData) = 0;
    virtual void OnRegisterCollision(const CombatAttackStance& stance, const AttackAnimationData& animationData) = 0;
    virtual void OnRemoveCollision(const ICombatStance& stance) = 0;
};

} // namespace Velqo::Framework::Combat
