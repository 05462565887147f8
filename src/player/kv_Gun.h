#pragma once
// A weapon object under the player character, one per weapon id. The melee game uses its
// durability wrappers and set-up; the shooter fields are the kit's.
#include "engine/media/Audio.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/SettingsRecords.h"
#include "framework/settings/kv_GunInfo.h"

class WeaponDurability;

class kv_GunBase : public kv_UpdatableBehaviour {
public:
    kv_GunInfo Info;
    int GunID = 0;
    int bulletsLeft = 0;
    bool isAiming = false;
    bool isFiring = false;
};

class kv_Gun : public kv_GunBase {
    KV_UPDATABLE(kv_Gun)
public:
    engine::AudioClip WeaponBreakSound;
    engine::Ref<WeaponDurability> _weaponDurability;
    bool canBeTakenWhenIsEmpty = false;
    int bulletsPerClip = 30;
    int numberOfClips = 3;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    bool canAim = false;
    float hideTime = 1.f; // length of the weapon's hide animation

    // durability
    bool IsDurabilityOver() const;
    void ReduceDurabillity(int damage);
    void ThrowWeaponIfDurabilityIsOver();
    int GetCurrentDurability() const; // -1 without a counter
    void OverrideDurability(int v);
    void PlayWeaponBreakSFX();

    // set-up
    void Setup(bool initial);
    void Initialized();
    // Stops aiming and firing; returns the hide time.
    float DisableWeapon(bool isFastKill);

private:
    bool initialized_ = false;
};
