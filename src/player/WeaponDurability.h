#pragma once
// Hits left on one weapon; added to the weapon's object at set-up when its definition wears out.
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/settings/kv_GunInfo.h"

class kv_Gun;

class WeaponDurability : public engine::Component {
public:
    int _currentDurability = 0;
    GunType _gunType = GunType::Machinegun;
    engine::Ref<kv_Gun> _gun;

    // Takes the weapon on its own object and that weapon's kind.
    void Awake() override;

    void ReduceDurability(int noOfHit);
    bool CheckIfDurabilityIsOver() const { return _currentDurability <= 0; }
    // Breaks the weapon when no hits are left: break sound, then it is thrown away.
    void DisposeWeaponIfDurabilityIsOver();
    void DisposeWeapon();
    int GetCurrentDurability() const { return _currentDurability; }
    void OverrideDurability(int durability) { _currentDurability = durability; }
};
