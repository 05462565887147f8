#pragma once
// The persistent platform-services object (facade, Arsenal, Inventory) over an embedded back
// end seeded with the test's own catalogue, sale store and balances; sign-in goes through
// the facade as in the game, and every back-end answer arrives on a later frame.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GameObject.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "services/ServiceTestSupport.h"

namespace frontend_test {

namespace fs = std::filesystem;
namespace ps = Velqo::Framework::PlatformServices;

// The test catalogue. A release build lists the shop items 10, 12, 20, 30, 50 and the honor
// items 41, 40 (in that order); 5 has no live flag, 6 writes it in capitals, 15's custom data
// does not parse.
inline const char* kCatalog = R"({"CatalogVersion": "Arsenal", "Catalog": [
  {"ItemId": "30", "ItemClass": "Weapon_Axe_Pipe", "DisplayName": "Axe Pipe", "Description": "Both words",
   "VirtualCurrencyPrices": {"DI": 6, "CO": 600},
   "CustomData": {"IsItemLive": "true", "Subtitle": "Axe skin", "Thumbnail": "T30", "LoadoutThumbnail": "L30",
                  "Showcase": "S30", "OnPurchase": "P30", "EquipGameObject": "PlayerWeaponSkin_AxeFire",
                  "Deeplink": "https://partner.example/axe",
                  "Stats": {"Damage": 33.5, "Durability": 22, "Level": 2}}},
  {"ItemId": "10", "ItemClass": "a club in lower case", "DisplayName": "Coat", "VirtualCurrencyPrices": {"CO": 400},
   "CustomData": {"IsItemLive": "true", "EquipGameObject": "MatchTestPlayer"}},
  {"ItemId": "20", "ItemClass": "Deeplink", "DisplayName": "Partner", "CustomData": {"IsItemLive": "true", "Deeplink": "https://partner.example/x"}},
  {"ItemId": "5", "ItemClass": "Club", "DisplayName": "Hidden club", "VirtualCurrencyPrices": {"CO": 1}, "CustomData": {"Subtitle": "no flag"}},
  {"ItemId": "6", "ItemClass": "PIPE", "DisplayName": "Capital flag", "VirtualCurrencyPrices": {"CO": 1}, "CustomData": {"IsItemLive": "TRUE"}},
  {"ItemId": "41", "ItemClass": "Weapon_Club", "DisplayName": "Honor club", "VirtualCurrencyPrices": {"ZR": 0},
   "CustomData": {"IsItemLive": "true", "IsHonorReward": true, "Deeplink": "never on honor items",
                  "EquipGameObject": "PlayerWeaponSkin_ClubVengeance"}},
  {"ItemId": "40", "ItemClass": "Weapon_Pipe", "DisplayName": "Honor pipe", "VirtualCurrencyPrices": {"ZR": 0},
   "CustomData": {"IsItemLive": "true", "IsHonorReward": true, "EquipGameObject": "PlayerWeaponSkin_PipeMadmax"}},
  {"ItemId": "15", "ItemClass": "Axe", "DisplayName": "Broken", "CustomData": "{not json"},
  {"ItemId": "12", "ItemClass": "Pipe", "DisplayName": "Cheap pipe", "VirtualCurrencyPrices": {"CO": 400, "DI": 4},
   "CustomData": {"IsItemLive": "true", "EquipGameObject": "PlayerWeaponSkin_PipeFire"}},
  {"ItemId": "50", "ItemClass": "Weapon_Axe", "DisplayName": "Second axe", "VirtualCurrencyPrices": {"CO": 100},
   "CustomData": {"IsItemLive": "true", "EquipGameObject": "PlayerWeaponSkin_AxeMadmax"}}
]})";
// 30 is on sale for 250 coins; 12's sale entry has no coin price.
inline const char* kStores = R"({"CatalogVersion": "Arsenal", "Stores": [{"StoreId": "Sale", "Store": [
  {"ItemId": "12", "VirtualCurrencyPrices": {"DI": 3}}, {"ItemId": "30", "VirtualCurrencyPrices": {"CO": 250}}]}]})";
inline const char* kCurrencies = R"({"VirtualCurrencies": [{"CurrencyCode": "CO", "InitialDeposit": 1000},
  {"CurrencyCode": "DI", "InitialDeposit": 10}, {"CurrencyCode": "ZR", "InitialDeposit": 0}]})";

class FrontendFixture : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        engine::Debug::isDebugBuild() = false;
        seeds = dir / "seeds";
        fs::create_directories(seeds);
        fs::copy_file(fs::path(BRAWLER_SOURCE_DIR) / "data" / "backend" / "title-data.json", seeds / "title-data.json");
        std::ofstream(seeds / "catalog.json") << kCatalog;
        std::ofstream(seeds / "stores.json") << (stores.empty() ? kStores : stores.c_str());
        std::ofstream(seeds / "currencies.json") << kCurrencies;
        platform::backend::SetClient(nullptr);
        backend.reset();
        backend = platform::backend::EmbeddedBackend::Open(dir / "frontend", seeds);
        ASSERT_TRUE(backend);
        platform::backend::SetClient(backend);
        object = engine::CreateGameObject("PlatformServices");
        facade = object->AddComponent<ps::PlatformServices>();
        arsenal = object->AddComponent<Arsenal>();
        inventory = object->AddComponent<Inventory>();
    }
    void TearDown() override {
        engine::Debug::isDebugBuild() = false;
        BackendFixture::TearDown();
    }
    // Signs in through the facade and waits for the catalogue and the sale pass.
    void SignIn() {
        facade->Initialize();
        ASSERT_TRUE(FramesUntil([&] { return arsenal->IsArsenalLoaded && arsenal->IsSalePriceApplied; }));
    }
    const ArsenalItem& Shop(int id) {
        for (const auto& item : arsenal->ArsenalItems)
            if (item.ItemId == id) return item;
        static const ArsenalItem none{};
        ADD_FAILURE() << "no shop item " << id;
        return none;
    }
    static std::vector<int> Ids(const std::vector<ArsenalItem>& items) {
        std::vector<int> ids;
        for (const auto& i : items) ids.push_back(i.ItemId);
        return ids;
    }

    std::string stores; // "" for kStores
    fs::path seeds;
    engine::GameObject* object = nullptr;
    ps::PlatformServices* facade = nullptr;
    Arsenal* arsenal = nullptr;
    Inventory* inventory = nullptr;
};

} // namespace frontend_test
