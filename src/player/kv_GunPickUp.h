#pragma once
// A weapon lying in the level. Touching it with the local character takes it into a free
// slot (or shows the prompt when pick-up is not automatic). Thrown weapons destroy
// themselves after a while and cannot be taken back during their first 2 s.
#include <cstdint>

#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/WeaponTypes.h"

namespace platform {
class NetworkView;
}
class kv_GunPickUpManager;

class kv_GunPickUp : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_GunPickUp)
public:
    int GunID = 0;
    DetectMode m_DetectMode = DetectMode::Trigger;
    bool PickupOnCollide = true;
    bool SentPickup = false;
    bool AutoDestroy = true;
    float DestroyIn = 15.f;
    bool Into = false;
    engine::Ref<kv_GunPickUpManager> PUM;
    GunPickUpInfo Info;
    kv_GunInfo CacheGun;
    bool Equiped = false;
    bool isFocus = false;
    engine::Ref<platform::NetworkView> localPlayerIn;
    std::uint8_t uniqueLocal = 0;

    static constexpr float NoPickupAfterDropSeconds = 2.f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void Pickup();
    void FocusThis(bool focus);

private:
    engine::Routine FirstRun();
    float existsSince_ = 0.f; // game time of Awake
    void HidePrompt();
};
