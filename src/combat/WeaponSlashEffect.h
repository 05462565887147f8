#pragma once
// Shows and hides the slash effects of the weapon a fighter holds from clip events
// ("EnableSlash"/"DisableSlash" with the slash point as integer). The player's variant
// comes from the held weapon's WeaponVariant; an enemy's from its weapon kind, always the
// normal look.
#include <vector>

#include "combat/FighterRoles.h"
#include "combat/WeaponVariant.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/match/InterfaceRef.h"

namespace Velqo::Framework::Combat {

struct WeaponSlashData {
    eWeaponVariant Variant = eWeaponVariant::NONE;
    std::vector<engine::Ref<engine::GameObject>> _Effects; // by slash point
};

class WeaponSlashEffect : public engine::Component {
public:
    engine::Ref<engine::Component> _GunManager; // the player's weapons manager (IHeldWeaponSource)
    std::vector<WeaponSlashData> _WeaponSlash;
    eWeaponVariant currentWeaponVariant = eWeaponVariant::NONE;

    WeaponSlashEffect();
    void Start() override;
    void OnEnable() override;

    void EnableSlash(int atPoint);
    void DisableSlash(int atPoint);
    // The entry the last EnableSlash chose, or null.
    const WeaponSlashData* currentWeaponData() const;

    static eWeaponVariant VariantOfKind(GunType kind);

private:
    void ShowEffect(int atPoint, bool visible);

    int currentWeaponIndex_ = -1;
    InterfaceRef<ICombatAgent> aiShooterAgent_;
};

} // namespace Velqo::Framework::Combat
