#pragma once
// Small records and enumerations of the weapons: the pick-up payload, class loadouts and styles.
#include "engine/GameObject.h"
#include "engine/Object.h"

// Payload of the hub's OnPickUpGun, built by the pick-up manager.
struct GunPickUpData {
    int ID = 0;
    engine::Ref<engine::GameObject> ItemObject;
    float Value1 = 0.f; // not read by the melee game
    int Clips = 0;
    int Bullets = 0;
    int currentDurability = 0;
};

enum class PlayerClass { Assault = 0, Recon = 1, Support = 2, Engineer = 3 };
const char* PlayerClassName(PlayerClass playerClass);

// A class loadout of the shooter modes (weapon ids).
struct kv_PlayerClassLoadout {
    int Primary = 0;
    int Secondary = 0;
    int Perks = 0;
    int Letal = 0;
};

enum class ChangeWeaponStyle { HideAndDraw = 0, CounterStrike = 1, HideCompletelyAndThenDraw = 2 };
enum class DetectMode { Raycast = 0, Trigger = 1 };

// Clips, bullets and durability a weapon carries into and out of a pick-up.
struct GunPickUpInfo {
    int Clips = 0;
    int Bullets = 0;
    int currentDurability = 0;
};
