#pragma once
// The scene's pick-up manager: parent of every dropped weapon; throws weapons into the
// level and sends pick-ups, both as remote calls to all (which run here).
#include <string>

#include <glm/vec3.hpp>

#include "engine/media/Audio.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "player/WeaponTypes.h"

class kv_GunPickUp;

class kv_GunPickUpManager : public kv_RoomBehaviour {
public:
    float ForceImpulse = 5.f;
    engine::Ref<kv_GunPickUp> LastTrigger;
    engine::Ref<engine::AudioSource> weaponPickupSound;

    static constexpr const char* TrowGunRpc = "TrowGunRPC";
    static constexpr const char* PickUpRpc = "PickUp";

    static kv_GunPickUpManager* Instance();

    void Awake() override;

    void TrownGun(int id, const glm::vec3& point, const GunPickUpInfo& info, bool AutoDestroy);
    void SendPickUp(const std::string& n, int id, const GunPickUpInfo& gp);

    // remote calls
    // (id, point, prefix, clips, bullets, view id, durability, AutoDestroy)
    void TrowGunRPC(int id, const glm::vec3& point, const std::string& prefix, const GunPickUpInfo& info, int viewId,
                    bool AutoDestroy);
    void PickUp(const std::string& mName, int id, const GunPickUpInfo& info, bool fromLocalPlayer);

private:
    void SendToAll(const std::string& method, engine::MethodArgs args);
};
