#pragma once
// A weapon definition of the settings asset's list; a weapon id is its index in that list.
#include <string>

// Weapon kinds: the kit's shooter kinds with the melee kinds added (Danda is the club).
enum class GunType { Shotgun = 0, Machinegun = 1, Sniper = 2, Pistol = 3, Burst = 4, Grenade = 5, Knife = 6, Launcher = 7, Danda = 8, Axe = 9, Pipe = 10, Arms = 11 };

const char* GunTypeName(GunType type);

struct kv_GunInfo {
    std::string Name;
    GunType Type = GunType::Machinegun;
    int Damage = 0;
    float FireRate = 0.1f;
    float ReloadTime = 2.5f;
    int Range = 0;
    int Accuracy = 0;
    int Weight = 0;
    int Price = 0;
    // Only weapons with the system on wear out and get a durability counter.
    bool DurabilitySystem = false;
    int Durability = 0;
    // Template of the pick-up dropped when the weapon is thrown; empty for none.
    std::string PickUpPrefab;
    // Sprite name of the HUD slot icon; empty for none.
    std::string GunIcon;
};
