/*
 * Forwards the player's questions to whichever component implements the matching interface. The
 * lookup is repeated on each call and nothing is kept, so a piece that appears later is picked up
 * by the next call.
 */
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

// 0 stands both for a missing progress record and for no cleared checkpoint, so a caller cannot
// tell the two apart.
int GetPlayerLastCheckPoint() {
    IPlayerProgress* p = FindImplementation<IPlayerProgress>();
    return p ? p->GetPlayerLastCheckPoint() : 0;
}

SavedPlayerRecord SavedPlayer() {
    IPlayerProgress* p = FindImplementation<IPlayerProgress>();
    return p ? p->SavedPlayer() : SavedPlayerRecord{};
}

IWeaponHud* WeaponHud() { return FindImplementation<IWeaponHud>(); }
IPlayerHud* PlayerHud() { return FindImplementation<IPlayerHud>(); }
ICrosshair* Crosshair() { return FindImplementation<ICrosshair>(); }

int TutorialStepIndex() {
    ITutorialProgress* t = FindImplementation<ITutorialProgress>();
    return t ? t->CurrentStepIndex() : -1;
}

} // namespace PlayerHooks
