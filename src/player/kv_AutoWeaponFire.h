#pragma once
// The phone's auto fire: fires once the aim has rested on an enemy for WaitToFireTime,
// with a bar that fills meanwhile.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/kv_GunInfo.h"

class kv_AutoWeaponFire : public kv_UpdatableBehaviour {
public:
    static constexpr float KnifeRange = 3.f;
    // The bar stays this long after the last full bar before an aim off the enemy resets it.
    static constexpr float ResetGrace = 0.22f;

    float WaitToFireTime = 1.f;
    float ViewRange = 50.f;
    float SniperRangeMultiplier = 3.f;
    engine::Ref<engine::GameObject> BarUI;
    engine::Ref<engine::Image> BarImage;
    engine::Ref<engine::Transform> PlayerCamera;
    bool HitSome = false;
    float waitTime = 0.f;
    kv_GunInfo ActualGun;
    float LastOverTime = -1.e9f;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // True once the aim has rested on an enemy for WaitToFireTime (call it every frame).
    bool Fire();

private:
    bool AimsAtEnemy() const;
    void ResetBar();
    void ShowBar(bool show);
    void OnWeaponChanged(int gunId);
    void OnLocalSpawn();
    void OnLocalDeath();
};
