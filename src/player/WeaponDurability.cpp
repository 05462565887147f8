/*
 * Keeps a weapon's remaining hits and has the gun manager throw the weapon away when they run out.
 * ReduceDurability only counts, so its caller must follow it with DisposeWeaponIfDurabilityIsOver.
 */
#include "player/WeaponDurability.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"

void WeaponDurability::Awake() {
    _gun = GetComponent<kv_Gun>();
    if (_gun)
        if (kv_GameData* data = kv_GameData::Instance())
            if (const kv_GunInfo* info = data->GetWeapon(_gun->GunID)) _gunType = info->Type;
}

// The count may fall below zero, which is why the checks test for zero or less.
void WeaponDurability::ReduceDurability(int noOfHit) {
    engine::Debug::Log(std::string("ReduceDurability(") + GunTypeName(_gunType) + ") - " + std::to_string(noOfHit));
    _currentDurability -= noOfHit;
}

void WeaponDurability::DisposeWeaponIfDurabilityIsOver() {
    if (_currentDurability > 0) return;
    if (_gun) _gun->PlayWeaponBreakSFX();
    engine::Debug::Log(std::string(GunTypeName(_gunType)) + " - durability is over.");
    DisposeWeapon();
}

void WeaponDurability::DisposeWeapon() {
    kv_GunManager* manager = nullptr;
    // The search starts at the root, so the manager may sit anywhere in this hierarchy. Without
    // one the weapon stays.
    if (engine::Transform* root = transform()->root()) manager = root->gameObject()->GetComponentInChildren<kv_GunManager>(true);
    if (!manager) {
        engine::Debug::Log(std::string("GunManager not found while disposing the current weapon(") + GunTypeName(_gunType) + ")!!!");
        return;
    }
    manager->ThrwoCurrent(true);
    engine::Debug::Log(std::string("Disposed a weapon(") + GunTypeName(_gunType) + ")");
}
