/*
 * Finds the effect set that matches the fighter's current weapon and switches one effect object in
 * it on or off. EnableSlash works out the variant and stores the index of its entry; DisableSlash
 * reuses that index without looking at the weapon again, so it acts on the set chosen by the last
 * EnableSlash. Both end in ShowEffect, which ignores slash points the set does not have.
 */
#include "combat/WeaponSlashEffect.h"

namespace Velqo::Framework::Combat {

WeaponSlashEffect::WeaponSlashEffect() {
    RegisterMethod("EnableSlash", [this](const engine::MethodArgs& args) { EnableSlash(engine::MethodArg<int>(args, 0)); });
    RegisterMethod("DisableSlash", [this](const engine::MethodArgs& args) { DisableSlash(engine::MethodArg<int>(args, 0)); });
}

void WeaponSlashEffect::Start() {
    // EnableSlash asks the agent only when there is no _GunManager, so the lookup is needed only
    // then.
    if (!_GunManager) aiShooterAgent_ = gameObject()->GetComponentInParent<ICombatAgent>();
}

void WeaponSlashEffect::OnEnable() {
    // Effects left active in the scene would show before the first slash; empty slots are skipped.
    for (auto& data : _WeaponSlash)
        for (auto& effect : data._Effects)
            if (effect) effect->SetActive(false);
}

eWeaponVariant WeaponSlashEffect::VariantOfKind(GunType kind) {
    switch (kind) {
    case GunType::Danda: return eWeaponVariant::Club_Normal;
    case GunType::Pipe: return eWeaponVariant::Pipe_Normal;
    case GunType::Axe: return eWeaponVariant::Axe_Normal;
    default: return eWeaponVariant::NONE;
    }
}

void WeaponSlashEffect::EnableSlash(int atPoint) {
    // Reset first, so a failed lookup ends as NONE and not as the previous weapon's variant.
    currentWeaponVariant = eWeaponVariant::NONE;
    if (_GunManager) {
        if (auto* guns = dynamic_cast<IHeldWeaponSource*>(_GunManager.get()))
            if (engine::GameObject* weapon = guns->HeldWeaponObject())
                if (auto* variant = weapon->GetComponent<WeaponVariant>()) currentWeaponVariant = variant->_WeaponVariant;
    } else if (ICombatAgent* agent = aiShooterAgent_.get()) {
        currentWeaponVariant = VariantOfKind(agent->AgentWeaponType());
    }
    currentWeaponIndex_ = -1;
    // The first matching entry wins, so a later duplicate of a variant is not reached. With no
    // match the index stays -1 and ShowEffect does nothing.
    for (size_t i = 0; i < _WeaponSlash.size(); ++i)
        if (_WeaponSlash[i].Variant == currentWeaponVariant) {
            currentWeaponIndex_ = static_cast<int>(i);
            break;
        }
    ShowEffect(atPoint, true);
}

void WeaponSlashEffect::DisableSlash(int atPoint) { ShowEffect(atPoint, false); }

const WeaponSlashData* WeaponSlashEffect::currentWeaponData() const {
    // The pointer leads into _WeaponSlash, so it must not be kept across changes to that list.
    return currentWeaponIndex_ < 0 ? nullptr : &_WeaponSlash[static_cast<size_t>(currentWeaponIndex_)];
}

void WeaponSlashEffect::ShowEffect(int atPoint, bool visible) {
    const WeaponSlashData* data = currentWeaponData();
    // With two effects, points 0 and 1 are accepted and 2 is ignored.
    if (atPoint < 0 || !data || atPoint >= static_cast<int>(data->_Effects.size())) return;
    if (const auto& effect = data->_Effects[static_cast<size_t>(atPoint)]) effect->SetActive(visible);
}

} // namespace Velqo::Framework::Combat
