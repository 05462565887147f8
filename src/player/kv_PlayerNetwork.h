#pragma once
// The character's network component from the shooter template. In the melee game it
// carries the weapon-blocked flag and answers whether the player is dead, for the combat
// framework among others.
#include "combat/FighterRoles.h"
#include "engine/Transform.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_FirstPersonController;
class kv_PlayerAnimations;
class kv_PlayerHealthManager;

enum class PlayerFPState { Idle = 0, Firing = 1, Reloading = 2, Aiming = 3, Running = 4, FireAiming = 9 };

class kv_PlayerNetwork : public kv_UpdatableBehaviour, public Velqo::Framework::Combat::IPlayerFighter {
    KV_UPDATABLE(kv_PlayerNetwork)
public:
    bool isWeaponBlocked = false;
    engine::Ref<kv_PlayerHealthManager> PDM;
    engine::Ref<kv_PlayerAnimations> m_PlayerAnimation;
    PlayerFPState FPState = PlayerFPState::Idle;
    int currentGunID = 0;
    engine::Ref<engine::Transform> HeadTarget; // where enemies aim at the player

    static constexpr const char* SetWeaponBlockedRpc = "RPCSetWBlocked";

    void Awake() override;
    // Feeds the animation driver with the controller's state every frame.
    void OnUpdate() override;

    // The remote call reaches nobody in the single-player room, so the flag is set here too.
    void SetWeaponBlocked(bool isBlocked);
    void RPCSetWBlocked(bool isBlocked);
    bool isDead() const;

    Team PlayerTeam() const override;
    engine::Transform* PlayerHeadTarget() const override { return HeadTarget.get(); }
    bool PlayerIsDead() const override { return isDead(); }

private:
    engine::Ref<kv_FirstPersonController> controller_;
};
