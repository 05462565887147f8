/*
 * Carries throws and pick-ups as remote calls, so that the object changes happen in the handlers
 * and not in the senders. TrownGun and SendPickUp pack their values into an argument list,
 * SendToAll delivers it, and the lambdas registered in Awake unpack it for TrowGunRPC and PickUp.
 * The object's name links the two halves: a throw gives the new object its name, and a later
 * pick-up finds it by that name.
 */
#include "player/kv_GunPickUpManager.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/kv_GunPickUp.h"

namespace {
engine::Ref<kv_GunPickUpManager> g_instance;

// Cuts the first clone marker, so "Axe(Clone)" becomes "Axe"; a name without it comes back
// unchanged.
std::string WithoutClone(std::string name) {
    const std::string clone = "(Clone)";
    if (auto at = name.find(clone); at != std::string::npos) name.erase(at, clone.size());
    return name;
}
} // namespace

kv_GunPickUpManager* kv_GunPickUpManager::Instance() {
    // The scene is searched only while the cached reference is empty.
    if (!g_instance) g_instance = engine::FindObjectOfType<kv_GunPickUpManager>();
    return g_instance.get();
}

void kv_GunPickUpManager::Awake() {
    // The indexes must match the list built in TrownGun. Index 5 is the view id and 6 the
    // durability, so the info is gathered from 3, 4 and 6.
    RegisterMethod(TrowGunRpc, [this](const engine::MethodArgs& a) {
        TrowGunRPC(engine::MethodArg<int>(a, 0), engine::MethodArg<glm::vec3>(a, 1), engine::MethodArg<std::string>(a, 2),
                   {engine::MethodArg<int>(a, 3), engine::MethodArg<int>(a, 4), engine::MethodArg<int>(a, 6)},
                   engine::MethodArg<int>(a, 5), engine::MethodArg<bool>(a, 7));
    });
    RegisterMethod(PickUpRpc, [this](const engine::MethodArgs& a) {
        // Every call in the offline room comes from the local player.
        PickUp(engine::MethodArg<std::string>(a, 0), engine::MethodArg<int>(a, 1),
               {engine::MethodArg<int>(a, 2), engine::MethodArg<int>(a, 3), engine::MethodArg<int>(a, 4)}, true);
    });
}

void kv_GunPickUpManager::SendToAll(const std::string& method, engine::MethodArgs args) {
    // Without a network view the method is called directly on this object, so the same registered
    // handler does the work either way.
    if (platform::NetworkView* view = networkView())
        view->RPC(method, platform::RpcTarget::All, std::move(args));
    else
        CallMethod(method, args);
}

void kv_GunPickUpManager::TrownGun(int id, const glm::vec3& point, const GunPickUpInfo& info, bool AutoDestroy) {
    // The random part is drawn once by the sender and travels with the call. Drawn in the handler,
    // it would give each receiver a different name, and a pick-up by name would miss the object.
    const std::string prefix = platform::NetworkClient::NickName() + std::to_string(engine::Random::Range(0, 9999));
    SendToAll(TrowGunRpc, {id, point, prefix, info.Clips, info.Bullets, kv_GameManager::LocalPlayerViewID,
                           info.currentDurability, AutoDestroy});
}

void kv_GunPickUpManager::TrowGunRPC(int id, const glm::vec3& point, const std::string& prefix, const GunPickUpInfo& info,
                                     int viewId, bool AutoDestroy) {
    kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* gun = data ? data->GetWeapon(id) : nullptr;
    if (!gun) return;
    // A broken weapon leaves nothing behind.
    if (AutoDestroy && gun->DurabilitySystem && info.currentDurability == 0) return;
    if (gun->PickUpPrefab.empty()) {
        engine::Debug::LogError("The weapon: '" + gun->Name + "' not have a pick up prefab in Gun info");
        return;
    }
    engine::GameObject* go = engine::Instantiate(gun->PickUpPrefab, point, glm::quat(1.f, 0.f, 0.f, 0.f));
    if (!go) return;
    // The push follows the thrower's facing, so when the view id is not found the weapon just
    // appears at the point without an impulse.
    if (platform::NetworkView* thrower = platform::NetworkClient::GetView(viewId))
        if (auto* body = go->GetComponent<engine::Rigidbody>())
            body->AddForce(thrower->transform()->root()->forward() * ForceImpulse, engine::ForceMode::Impulse);
    if (auto* pickUp = go->GetComponent<kv_GunPickUp>()) {
        // Both values must be set before the pick-up's Start, whose routine reads them to choose
        // the lifetime.
        pickUp->Info = info;
        pickUp->AutoDestroy = AutoDestroy;
    }
    // Replaces the name outright: prefab "Axe", nickname "Sam" and number 42 give "AxeSam42".
    go->name = WithoutClone(gun->PickUpPrefab) + prefix;
    go->transform()->SetParent(transform(), true);
}

void kv_GunPickUpManager::SendPickUp(const std::string& n, int id, const GunPickUpInfo& gp) {
    SendToAll(PickUpRpc, {n, id, gp.Clips, gp.Bullets, gp.currentDurability});
    if (weaponPickupSound) weaponPickupSound->Play();
}

void kv_GunPickUpManager::PickUp(const std::string& mName, int id, const GunPickUpInfo& info, bool fromLocalPlayer) {
    engine::GameObject* go = engine::GameObject::Find(mName);
    // Only a weapon pick-up may be taken this way, never any object that happens to bear the name.
    if (!go || !go->GetComponent<kv_GunPickUp>()) {
        engine::Debug::LogError("This Gun does not exist in this scene");
        return;
    }
    if (fromLocalPlayer) {
        GunPickUpData data;
        data.ID = id;
        data.ItemObject = go;
        data.Clips = info.Clips;
        data.Bullets = info.Bullets;
        data.currentDurability = info.currentDurability;
        // Raised before the object is destroyed, so that listeners can still reach ItemObject.
        kv_EventHandler::PickUpGunEvent(data);
    }
    engine::Destroy(go);
}
