#pragma once
// Turns a killed enemy's melee weapon into a pick-up for the player, lying on the nearest
// walkable point. Sits on the enemy's root object.
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/match/MatchRecords.h"

class kv_AIShooterWeapon;
class kv_GunPickUp;

class AiWeaponDrop : public engine::Component {
public:
    static constexpr float SearchRadius = 5.f;   // walkable point and invisible walls, metres
    static constexpr float DropHeight = 1.f;

    engine::Ref<kv_AIShooterWeapon> _aIShooterWeapon;
    bool _weaponDropped = false;
    // The pick-up made by the drop, for whoever wants to follow it.
    engine::Ref<kv_GunPickUp> droppedPickUp;

    void Start() override;
    void OnDestroy() override;

    void DropWeapon();
    void OnLocalKill(const KillInfo& killInfo);

private:
    void IgnoreInvisibleWalls();
    bool subscribed_ = false;
};
