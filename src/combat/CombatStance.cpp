/*
 * Chooses the steps a fighter plays from a stance and checks the designer data behind them. The
 * stance objects stay const: the chosen attack set and the damage go into the CombatStanceRuntime
 * that the caller passes in. Fetching step 0 of an attack picks the set, and Length, GetReaction
 * and the later steps read that pick, so step 0 has to be fetched first; until then Length is 0.
 * Reactions have a single sequence and ignore the runtime.
 */
#include "combat/CombatStance.h"

#include <numeric>
#include <utility>

#include "engine/Random.h"

namespace Velqo::Framework::Combat {

namespace {

// Steps that never end or end at once look like a frozen or skipped move in play.
void ValidateStep(const AnimationData& step, const std::string& where, std::vector<std::string>& out) {
    if (!step.animationClip) out.push_back(where + " has no clip");
    else if (!(step.animationClip->length > 0.f)) out.push_back(where + ": clip '" + step.animationClip->name + "' has length 0");
    // Written as a negated comparison so that a NaN speed is reported too; speed <= 0 would let it
    // pass.
    if (!(step.speed > 0.f)) out.push_back(where + ": speed must be above 0");
}

} // namespace

// ---------------------------------------------------------------- attack

CombatStanceRuntime CombatAttackStance::NewRuntime() const {
    CombatStanceRuntime runtime;
    runtime.attackSetOrder.resize(attackSet.size());
    std::iota(runtime.attackSetOrder.begin(), runtime.attackSetOrder.end(), size_t{0});
    runtime.damage = damage;
    return runtime;
}

const AttackSet* CombatAttackStance::SelectRandomAttackSet(CombatStanceRuntime& runtime) const {
    auto& order = runtime.attackSetOrder;
    // A runtime not made by NewRuntime, or made for another number of sets, gets a fresh order, so
    // the indices below stay inside attackSet.
    if (order.size() != attackSet.size()) order = NewRuntime().attackSetOrder;
    if (order.empty()) {
        runtime.currentSet = nullptr;
        return nullptr;
    }
    if (order.size() > 1) {
        // Index 0 holds the set played last, so the draw starts at 1. With order 0,1,2 and k = 2
        // the order becomes 2,1,0 and set 2 plays; the next draw is between sets 1 and 0.
        const int k = engine::Random::Range(1, static_cast<int>(order.size()));
        std::swap(order[0], order[static_cast<size_t>(k)]);
    }
    runtime.currentSet = &attackSet[order[0]];
    return runtime.currentSet;
}

const AnimationData* CombatAttackStance::GetAnimation(int atIndex, CombatStanceRuntime& runtime) const {
    // The choice comes before the range check because Length depends on the chosen set. Fetching
    // step 0 again may switch sets, so callers fetch it once per play.
    if (atIndex == 0) SelectRandomAttackSet(runtime);
    if (!runtime.currentSet || atIndex < 0 || atIndex >= Length(runtime)) return nullptr;
    return &runtime.currentSet->animations[static_cast<size_t>(atIndex)];
}

int CombatAttackStance::Length(const CombatStanceRuntime& runtime) const {
    return runtime.currentSet ? static_cast<int>(runtime.currentSet->animations.size()) : 0;
}

void CombatAttackStance::CalculateDamage(CombatStanceRuntime& runtime) const {
    if (damageDice) runtime.damage = damageDice->GetCalculateDamage();
}

AttackName CombatAttackStance::GetReaction(int atIndex, const CombatStanceRuntime& runtime) const {
    // Without a chosen set or with an index out of range the victim gets React1, so callers always
    // have a reaction name.
    if (!runtime.currentSet || atIndex < 0 || atIndex >= Length(runtime)) return AttackName::React1;
    return runtime.currentSet->animations[static_cast<size_t>(atIndex)].opponentReaction;
}

std::vector<std::string> CombatAttackStance::Validate() const {
    std::vector<std::string> out;
    if (attackSet.empty()) out.push_back("has no attack set");
    if (!damageDice) out.push_back("has no damage dice");
    for (size_t s = 0; s < attackSet.size(); ++s) {
        const std::string set = "attack set " + std::to_string(s);
        if (attackSet[s].animations.empty()) out.push_back(set + " has no steps");
        for (size_t i = 0; i < attackSet[s].animations.size(); ++i) {
            const auto& step = attackSet[s].animations[i];
            const std::string where = set + " step " + std::to_string(i);
            ValidateStep(step, where, out);
            // A victim holding a weapon plays the armed variant of the reaction.
            if (!GetArmedVariant(step.opponentReaction))
                out.push_back(where + ": opponent reaction '" + AttackNameToString(step.opponentReaction) +
                              "' has no '_weapon' variant");
        }
    }
    return out;
}

// ---------------------------------------------------------------- reaction

const AnimationData* CombatReactStance::GetAnimation(int atIndex, CombatStanceRuntime&) const {
    if (atIndex < 0 || atIndex >= static_cast<int>(animations.size())) return nullptr;
    return &animations[static_cast<size_t>(atIndex)];
}

int CombatReactStance::Length(const CombatStanceRuntime&) const { return static_cast<int>(animations.size()); }

std::vector<std::string> CombatReactStance::Validate() const {
    std::vector<std::string> out;
    if (animations.empty()) out.push_back("has no steps");
    for (size_t i = 0; i < animations.size(); ++i) ValidateStep(animations[i], "step " + std::to_string(i), out);
    return out;
}

// ---------------------------------------------------------------- holder

std::shared_ptr<const ICombatStance> CombatStanceHolder::GetCombatStance(AttackName aStance) const {
    for (const auto& stance : stances)
        if (stance && stance->stanceName == aStance) return stance;
    return nullptr;
}

} // namespace Velqo::Framework::Combat
