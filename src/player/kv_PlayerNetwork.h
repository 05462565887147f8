#pragma once
// The character's network component from the shooter template. In the melee game it
// carries the weapon-blocked flag and answers whether the player is dead.
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_PlayerHealthManager;

enum class PlayerFPState { Idle = 0, Firing = 1, Reloading = 2, Aiming = 3, Running = 4, FireAiming = 9 };

class kv_PlayerNetwork : public kv_UpdatableBehaviour {
public:
    bool isWeaponBlocked = false;
    engine::Ref<kv_PlayerHealthManager> PDM;
    PlayerFPState FPState = PlayerFPState::Idle;
    int currentGunID = 0;

    static constexpr const char* SetWeaponBlockedRpc = "RPCSetWBlocked";

    void Awake() override;

    // The remote call reaches nobody in the single-player room, so the flag is set here too.
    void SetWeaponBlocked(bool isBlocked);
    void RPCSetWBlocked(bool isBlocked);
    bool isDead() const;
};
