#include "PlayerTestSupport.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "framework/match/kv_UpdateManager.h"
#include "platform/network/NetworkClient.h"
#include "player/PlayerTypes.h"

namespace playertest {

void PlayerWorld::SetUp() {
    engine::Engine::Reset();
    RegisterPlayerTypes();
    platform::NetworkClient::SetOfflineMode(true);
    kv_GunManager::ResetStaticParams(true);
    engine::Debug::ClearCapture();
    auto& e = engine::Engine::Get();
    e.CreateGameObject("Dispatcher")->AddComponent<kv_UpdateManager>();
    engine::GameObject* stand = e.CreateGameObject("StandIns");
    progress = stand->AddComponent<TestProgress>();
    hud = stand->AddComponent<TestHud>();
    pum = e.CreateGameObject("PickUpManager")->AddComponent<kv_GunPickUpManager>();
    SpawnPlayer();
}

void PlayerWorld::TearDown() {
    kv_GunManager::ResetStaticParams(true);
    engine::Engine::Reset();
}

// Guns are children of the player and are listed in AllGuns in creation order. The list and the
// loadout are assigned before EndBuild, so the manager is complete when the build closes.
kv_GunManager* PlayerWorld::SpawnPlayer() {
    auto& e = engine::Engine::Get();
    e.BeginBuild();
    player = e.CreateGameObject("Player");
    player->tag = "Player";
    std::vector<engine::Ref<kv_Gun>> all;
    for (int id : {Hands, Club, Axe, Pipe}) {
        engine::GameObject* go = e.CreateGameObject("Gun" + std::to_string(id));
        go->transform()->SetParent(player->transform(), false);
        auto* gun = go->AddComponent<kv_Gun>();
        gun->GunID = id;
        gun->canBeTakenWhenIsEmpty = true;
        all.push_back(gun);
    }
    guns = player->AddComponent<kv_GunManager>();
    guns->AllGuns = all;
    // A default-constructed loadout, so the test does not depend on configured class weapons.
    guns->m_AssaultClass = kv_PlayerClassLoadout{};
    e.EndBuild();
    Run(1.5f); // first run and its change to slot 0
    return guns;
}

// Clears both pointers so that no stale one is left. SlotIds and Take need a new SpawnPlayer call
// after this.
void PlayerWorld::DestroyPlayer() {
    engine::Engine::Get().DestroyImmediate(player);
    player = nullptr;
    guns = nullptr;
}

// Only places the pick-up; nothing is collected until Pickup is called on the returned pointer.
kv_GunPickUp* PlayerWorld::PlacePickUp(int gunId, int durability, const std::string& name) {
    auto& e = engine::Engine::Get();
    e.BeginBuild();
    engine::GameObject* go = e.CreateGameObject(name);
    auto* pickUp = go->AddComponent<kv_GunPickUp>();
    pickUp->GunID = gunId;
    pickUp->AutoDestroy = false;
    pickUp->Info.currentDurability = durability;
    e.EndBuild();
    return pickUp;
}

void PlayerWorld::Take(int gunId, int durability) {
    PlacePickUp(gunId, durability)->Pickup();
    Run(3.f);
}

// Advances in steps of 0.02 s, so the 3 seconds in Take are about 150 steps.
void PlayerWorld::Run(float seconds) { engine::Engine::Get().Run(seconds, 0.02f); }

// An empty slot is reported as -1, which keeps each index equal to its slot number.
std::vector<int> PlayerWorld::SlotIds() const {
    std::vector<int> ids;
    for (auto& gun : guns->PlayerEquip) ids.push_back(gun ? gun->GunID : -1);
    return ids;
}

int PlayerWorld::PickUpsInScene() const { return static_cast<int>(engine::FindObjectsOfType<kv_GunPickUp>().size()); }

} // namespace playertest
