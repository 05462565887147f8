#include "player/PlayerHooks.h"

namespace PlayerHooks {

bool PlayerRespawned() {
    IPlayerProgress* p = FindImplementation<IPlayerProgress>();
    return p && p->PlayerRespawned();
}

bool CanUseSavedDataSinceLastCheckpoint() {
    IPlayerProgress* p = FindImplementation<IPlayerProgress>();
    return p && p->CanUseSavedDataSinceLastCheckpoint();
}

std::vector<SavedWeaponRecord> SavedWeapons() {
    IPlayerProgress* p = FindImplementation<IPlayerProgress>();
    return p ? p->SavedWeapons() : std::vector<SavedWeaponRecord>{};
}

IWeaponHud* WeaponHud() { return FindImplementation<IWeaponHud>(); }

} // namespace PlayerHooks
