/*
 * Fills a weapon from its definition and gives it a wear counter when the definition asks for one.
 * The durability calls forward to that counter; without one they do nothing or return a neutral
 * answer. Setup replaces the counter, so a durability written before it is lost.
 */
#include "player/kv_Gun.h"

#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "player/WeaponDurability.h"

// Worn out means below 1; a weapon without a counter never counts as worn out.
bool kv_Gun::IsDurabilityOver() const { return _weaponDurability && _weaponDurability->GetCurrentDurability() < 1; }

void kv_Gun::ReduceDurabillity(int damage) {
    if (_weaponDurability) _weaponDurability->ReduceDurability(damage);
}

void kv_Gun::ThrowWeaponIfDurabilityIsOver() {
    if (_weaponDurability) _weaponDurability->DisposeWeaponIfDurabilityIsOver();
}

int kv_Gun::GetCurrentDurability() const { return _weaponDurability ? _weaponDurability->GetCurrentDurability() : -1; }

void kv_Gun::OverrideDurability(int v) {
    if (_weaponDurability && Info.DurabilitySystem) _weaponDurability->OverrideDurability(v);
}

void kv_Gun::PlayWeaponBreakSFX() {
    if (WeaponBreakSound) kv_EventHandler::OnCurrentWeaponDurabilityFinished.Invoke(WeaponBreakSound);
}

void kv_Gun::Setup(bool initial) {
    kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* info = data ? data->GetWeapon(GunID) : nullptr;
    if (info) Info = *info;
    if (info && info->DurabilitySystem) {
        // The old counter goes first, so a repeated Setup does not leave the weapon with two.
        if (auto* old = GetComponent<WeaponDurability>()) Destroy(old);
        auto* counter = gameObject()->AddComponent<WeaponDurability>();
        // Set here as well: Awake waits while the weapon object is inactive.
        counter->_gun = this;
        counter->_gunType = info->Type;
        counter->OverrideDurability(data->GetDurabilityOfWeapon(info->Type));
        _weaponDurability = counter;
    }
    bulletsLeft = bulletsPerClip;
    // Turns the reserve from clips into bullets: 3 clips of 30 become 90. Each further non-initial
    // call multiplies again.
    if (!initial && AmmoType == AmmunitionType::Bullets) numberOfClips *= bulletsPerClip;
    canAim = true;
}

void kv_Gun::Initialized() { initialized_ = true; }

float kv_Gun::DisableWeapon(bool isFastKill) {
    isAiming = false;
    isFiring = false;
    if (!isFastKill) StopAllRoutines();
    return hideTime;
}
