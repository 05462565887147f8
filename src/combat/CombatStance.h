#pragma once
// Stances: named, designer-edited sequences of animation steps, the moves any fighter
// plays. A stance asset is shared by every fighter whose holder lists it and is read-only
// in play; what a fighter changes while playing one (the attack set it chose, the damage it
// rolled) lives in that fighter's CombatStanceRuntime.
#include <memory>
#include <string>
#include <vector>

#include "combat/AnimationData.h"
#include "combat/AttackDamageDice.h"
#include "combat/AttackName.h"

namespace Velqo::Framework::Combat {

// One fighter's run-time values of one stance.
struct CombatStanceRuntime {
    // The fighter's order of the stance's attack sets; [0] is the set it played last.
    std::vector<size_t> attackSetOrder;
    const AttackSet* currentSet = nullptr; // chosen when step 0 was last fetched
    int damage = 0;                        // rolled when the fighter's last attack step began with a target
};

class ICombatStance {
public:
    virtual ~ICombatStance() = default;

    AttackName stanceName = AttackName::Tap;
    bool IsComboStreak = false;    // each step chains into the next only when the controller allows it
    bool IsAnimationQueue = false; // all steps play one after another
    bool IsOverridable = false;    // reported by the stance player; no decision uses it

    // Step `atIndex` as this fighter plays it, or null past the end.
    virtual const AnimationData* GetAnimation(int atIndex, CombatStanceRuntime& runtime) const = 0;
    virtual int Length(const CombatStanceRuntime& runtime) const = 0;
    // A fighter's values before it first plays the stance.
    virtual CombatStanceRuntime NewRuntime() const { return {}; }
    // Faults of the designer data that would stop the stance playing as meant, one line each.
    virtual std::vector<std::string> Validate() const = 0;
};

class CombatAttackStance final : public ICombatStance {
public:
    std::vector<AttackSet> attackSet; // alternative step sequences
    float staminaCost = 0.f;          // per started step, and needed before the stance starts
    std::shared_ptr<const AttackDamageDice> damageDice;
    int damage = 0; // a fighter's damage until its first roll

    // Fetching step 0 chooses the fighter's next attack set.
    const AnimationData* GetAnimation(int atIndex, CombatStanceRuntime& runtime) const override;
    int Length(const CombatStanceRuntime& runtime) const override;
    CombatStanceRuntime NewRuntime() const override;
    std::vector<std::string> Validate() const override;

    // With two or more sets, swaps a random later set to the front, so the set a fighter
    // played last is never its next. Null when the stance has no sets.
    const AttackSet* SelectRandomAttackSet(CombatStanceRuntime& runtime) const;
    // Rolls the fighter's damage for the step that begins; without dice the last value stands.
    void CalculateDamage(CombatStanceRuntime& runtime) const;
    int GetAttackDamage(const CombatStanceRuntime& runtime) const { return runtime.damage; }
    // The reaction step `atIndex` of the fighter's current set asks of its victim.
    AttackName GetReaction(int atIndex, const CombatStanceRuntime& runtime) const;
    float StaminaCost() const { return staminaCost; }
};

class CombatReactStance final : public ICombatStance {
public:
    std::vector<AnimationData> animations;
    bool isGrounded = false; // the reaction knocks the fighter down

    const AnimationData* GetAnimation(int atIndex, CombatStanceRuntime& runtime) const override;
    int Length(const CombatStanceRuntime& runtime) const override;
    std::vector<std::string> Validate() const override;

    const std::vector<AnimationData>& GetAnimations() const { return animations; }
    bool IsGrounded() const { return isGrounded; }
};

// The stances of one kind of fighter. Its JSON lists stance assets by name; each names its
// kind in "type" ("CombatAttackStance" or "CombatReactStance"). Loading the holder reports
// every fault of its stances (Validate) with the holder's file and the stance's name.
struct CombatStanceHolder {
    std::vector<std::shared_ptr<const ICombatStance>> stances;

    // The first stance in list order with that name, or null.
    std::shared_ptr<const ICombatStance> GetCombatStance(AttackName aStance) const;
};

} // namespace Velqo::Framework::Combat
