#pragma once
// What the player's body needs from pieces built later (progress record, HUD, touch hub).
// Each is implemented by a component of a later piece and found by a scene search; without
// one the player behaves as in a level without that piece.
#include <string>
#include <vector>

#include "framework/match/InterfaceRef.h"

class kv_GunPickUp;

// A weapon held at the last cleared checkpoint.
struct SavedWeaponRecord {
    int weaponId = 0;
    int lastDurability = 0;
};

// The campaign progress controller.
class IPlayerProgress {
public:
    virtual ~IPlayerProgress() = default;
    virtual bool PlayerRespawned() const = 0;
    virtual bool CanUseSavedDataSinceLastCheckpoint() const = 0;
    virtual std::vector<SavedWeaponRecord> SavedWeapons() const = 0;
};

// The HUD pieces the weapons touch: message line, pick-up prompt, loadout strip and the
// touch hub's weapon switcher.
class IWeaponHud {
public:
    virtual ~IWeaponHud() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetPickUp(bool show, int gunId, kv_GunPickUp* pickUp, bool equipped) = 0;
    virtual void ChangeWeapon(int slot) = 0;
    virtual void UpdateLoadout() = 0;
};

namespace PlayerHooks {
// Answers of a level without a progress record: not respawned, no saved data.
bool PlayerRespawned();
bool CanUseSavedDataSinceLastCheckpoint();
std::vector<SavedWeaponRecord> SavedWeapons();
// Null when no HUD exists.
IWeaponHud* WeaponHud();
} // namespace PlayerHooks
