// The shipped menu and level through the game session: what the player equips in the menu's
// inventory is what the level's player wears (character skin and weapon skins).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/GameSession.h"
#include "combat/WeaponVariant.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "frontend/inventory/Inventory.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/SkinComponent.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "services/PlatformServices.h"

namespace {

namespace ps = Velqo::Framework::PlatformServices;

// The limit counts stepped game time, not the clock: 30 seconds are about 900 frames, however fast
// they run. The condition is asked once more at the end, so one met by the last step still counts.
bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (float t = 0.f; t < seconds && !done(); t += 1.f / 30.f) engine::Engine::Get().Step(1.f / 30.f);
    return done();
}

TEST(EquippedSkins, TheLevelsPlayerWearsWhatTheMenusInventoryEquipped) {
    // The process id keeps test runs that overlap from sharing saved data, and clearing the
    // directory first drops whatever an earlier process with the same id left.
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-skins-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        // The session lives in its own block so that it has ended before its directory is deleted
        // below.
        app::GameSession session(dir);
        ASSERT_TRUE(session.ok());
        // The guest's account owns the fire axe and the raider skin.
        auto backend = std::dynamic_pointer_cast<platform::backend::EmbeddedBackend>(platform::backend::Client());
        ASSERT_TRUE(backend);
        // The login uses this device's identifier so that the items go to the account the menu
        // will sign in to. The step after it lets the login go through before anything is granted.
        backend->LoginWithDeviceId({engine::SystemInfo::deviceUniqueIdentifier(), true}, nullptr, nullptr);
        engine::Engine::Get().Step(1.f / 30.f);
        ASSERT_TRUE(backend->GrantItem("Arsenal", "102"));
        ASSERT_TRUE(backend->GrantItem("Arsenal", "104"));

        engine::SceneManager::LoadScene(0);
        ASSERT_TRUE(StepUntil([] { return engine::SceneManager::GetActiveScene().name == "MainMenu"; }, 30.f));
        ps::PlatformServices* facade = ps::PlatformServices::Instance();
        ASSERT_NE(facade, nullptr);
        // The menu may have started the services already, so they are initialized here only if it
        // has not.
        if (!facade->IsInitialized()) facade->Initialize();
        Inventory* inventory = engine::FindObjectOfType<Inventory>();
        ASSERT_NE(inventory, nullptr);
        // Equipping looks items up in the inventory, so it waits until the granted ones have been
        // loaded.
        ASSERT_TRUE(StepUntil([&] { return inventory->isLoaded; }, 10.f));
        inventory->EquipItemByItemId(102, true);
        inventory->EquipItemByItemId(104, true);
        EXPECT_EQ(MatchHooks::EquippedCharacterSkin()(), "PlayerSkin_Raider(Clone)");

        engine::SceneManager::LoadScene("Level_08");
        ASSERT_TRUE(StepUntil([] { return engine::SceneManager::GetActiveScene().name == "Level_08"; }, 5.f));
        kv_GameManager* game = nullptr;
        ASSERT_TRUE(StepUntil([&] {
            // The manager is fetched again at each step, and the player is waited for separately,
            // because it can appear later than the manager does.
            game = kv_GameManager::Instance();
            return game && game->LocalPlayer;
        }, 10.f));
        // A find result of 0 means that the name begins with this text, whatever follows it.
        EXPECT_EQ(game->LocalPlayer->name.find("PlayerSkin_Raider"), 0u) << game->LocalPlayer->name;
        auto* skins = game->LocalPlayer->GetComponentInChildren<SkinComponent>(true);
        ASSERT_NE(skins, nullptr);
        ASSERT_TRUE(skins->AxeGameObject);
        EXPECT_EQ(skins->AxeGameObject->name, "PlayerWeaponSkin_AxeFire(Clone)");
        auto* variant = skins->AxeGameObject->GetComponent<Velqo::Framework::Combat::WeaponVariant>();
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant->_WeaponVariant, Velqo::Framework::Combat::eWeaponVariant::Axe_Fire);
        // The weapons manager uses the new axe wherever it used the old one.
        auto* guns = game->LocalPlayer->GetComponentInChildren<kv_GunManager>(true);
        ASSERT_NE(guns, nullptr);
        bool newAxeListed = false;
        // Empty entries in the list are skipped, and one match is enough.
        for (const auto& gun : guns->AllGuns) newAxeListed |= gun && gun->gameObject() == skins->AxeGameObject.get();
        EXPECT_TRUE(newAxeListed);
        // The club keeps its own look: no club skin is equipped.
        ASSERT_TRUE(skins->ClubGameObject);
        EXPECT_EQ(skins->ClubGameObject->name, "Club");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
