#pragma once
// A small world for the player tests: an update dispatcher, a pick-up manager and a
// player character carrying the hands, a club, an axe and a pipe, plus stand-ins for the
// progress record and the HUD.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "player/PlayerHooks.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUp.h"
#include "player/kv_GunPickUpManager.h"

namespace playertest {

inline constexpr int Hands = 5, Club = 8, Axe = 9, Pipe = 10;

class TestProgress : public engine::Component, public IPlayerProgress {
public:
    bool respawned = false;
    bool canUse = false;
    std::vector<SavedWeaponRecord> weapons;
    int lastCheckpoint = 0;
    SavedPlayerRecord saved;
    bool PlayerRespawned() const override { return respawned; }
    bool CanUseSavedDataSinceLastCheckpoint() const override { return canUse; }
    std::vector<SavedWeaponRecord> SavedWeapons() const override { return weapons; }
    int GetPlayerLastCheckPoint() const override { return lastCheckpoint; }
    SavedPlayerRecord SavedPlayer() const override { return saved; }
};

class TestHud : public engine::Component, public IWeaponHud {
public:
    std::vector<std::string> messages;
    int prompts = 0;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetPickUp(bool show, int, kv_GunPickUp*, bool) override { prompts += show ? 1 : 0; }
    void ChangeWeapon(int) override {}
    int loadoutRefreshes = 0;
    void UpdateLoadout() override { ++loadoutRefreshes; }
};

class PlayerWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh character (its Awake builds the slots from the progress stand-in).
    kv_GunManager* SpawnPlayer();
    void DestroyPlayer();
    // A placed pick-up of `gunId` carrying `durability` (0: never used).
    kv_GunPickUp* PlacePickUp(int gunId, int durability, const std::string& name = "Placed");
    // Picks up and lets the pick-up sequence end.
    void Take(int gunId, int durability = 0);
    void Run(float seconds);
    std::vector<int> SlotIds() const;
    int PickUpsInScene() const;

    TestProgress* progress = nullptr;
    TestHud* hud = nullptr;
    kv_GunPickUpManager* pum = nullptr;
    kv_GunManager* guns = nullptr;
    engine::GameObject* player = nullptr;
};

} // namespace playertest
