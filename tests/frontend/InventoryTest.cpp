// The owned-items model: loading after the catalogue, equip flags in the per-player data, equip
// changes and refetches, against the embedded back end answering on later frames.
#include "FrontendFixture.h"
#include "engine/Application.h"

using namespace frontend_test;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

class InventoryTest : public FrontendFixture {
protected:
    // The player's account as the game's guest login finds it: owned items and stored flags.
    void Owns(const std::vector<std::string>& ids, const std::map<std::string, std::string>& userData = {}) {
        backend->LoginWithDeviceId({engine::SystemInfo::deviceUniqueIdentifier(), true}, nullptr, nullptr);
        Frames(1);
        for (const std::string& id : ids) ASSERT_TRUE(backend->GrantItem(id.starts_with("com") ? "" : "Arsenal", id)) << id;
        if (!userData.empty()) backend->UpdateUserData({userData}, nullptr, nullptr);
        Frames(1);
    }
    void SignInAndLoad() {
        SignIn();
        ASSERT_TRUE(FramesUntil([&] { return inventory->isLoaded; }));
    }
    std::map<std::string, std::string> Stored() {
        std::map<std::string, std::string> data;
        backend->GetUserData({}, [&](const platform::backend::GetUserDataResult& r) { data = r.Data; }, nullptr);
        Frames(1);
        return data;
    }
    static std::vector<int> Ids(const std::vector<InventoryItem>& items) {
        std::vector<int> ids;
        for (const auto& i : items) ids.push_back(i.ItemId);
        return ids;
    }
    const InventoryItem& Owned(int id) {
        for (const auto& item : inventory->InventoryItems)
            if (item.ItemId == id) return item;
        static const InventoryItem none{};
        ADD_FAILURE() << "not owned: " << id;
        return none;
    }
    int inventoryUpdates = 0;
    void CountUpdates() { Inventory::OnInventoryUpdated.Connect(inventory, [this] { ++inventoryUpdates; }); }
};

TEST_F(InventoryTest, OwnedItemsAreJoinedWithTheCatalogueOnceItIsIn) {
    ASSERT_TRUE(Sql("INSERT INTO catalog_items VALUES('', 'com.velqo.coins_100', 0, 'CoinPack', 'Coins', '', '')"));
    Owns({"30", "com.velqo.coins_100", "5", "20", "41"}, {{"30_IsEquipped", "true"}, {"41_IsEquipped", "yes"}});
    int loaded = 0;
    inventory->InventoryLoaded.Add([&] { ++loaded; });
    SignInAndLoad();
    EXPECT_EQ(loaded, 1);
    // The coin pack never reaches the model; 5 is not listed in a release build, so it is skipped.
    EXPECT_EQ(Ids(inventory->InventoryItems), (std::vector<int>{30, 20, 41}));
    EXPECT_TRUE(engine::Debug::CapturedContains("Inventory : owned item 5 skipped: it has no catalogue entry",
                                                engine::LogType::Warning));
    const InventoryItem& axe = Owned(30);
    EXPECT_EQ(axe.Name, "Axe Pipe");
    EXPECT_EQ(axe.ItemType, InventoryItemType::WEAPON_AXE);
    EXPECT_EQ(axe.Description, "Both words");
    EXPECT_EQ(axe.SubTitle, "Axe skin");
    EXPECT_EQ(axe.Thumbnail, "T30");
    EXPECT_EQ(axe.LoadoutThumbnail, "L30");
    EXPECT_EQ(axe.Showcase, "S30");
    ASSERT_TRUE(axe.Stats);
    EXPECT_EQ(axe.Stats->Level, 2);
    EXPECT_EQ(axe.JsonData, Shop(30).JsonData); // the catalogue's JSON, not the instance's
    EXPECT_TRUE(axe.IsEquipped); // "true" in any letter case
    // Its look is a copy kept inactive under the inventory's object.
    ASSERT_TRUE(axe.EquipGameObject);
    EXPECT_EQ(axe.EquipGameObject->name, "PlayerWeaponSkin_AxeFire(Clone)");
    EXPECT_FALSE(axe.EquipGameObject->activeInHierarchy());
    EXPECT_EQ(axe.EquipGameObject->transform()->root(), object->transform());
    EXPECT_EQ(Owned(20).ItemType, InventoryItemType::CHARACTER_SKIN); // a deep-link item owned is a skin
    EXPECT_FALSE(Owned(20).EquipGameObject);
    EXPECT_FALSE(Owned(41).IsEquipped); // "yes" is no boolean
    EXPECT_TRUE(engine::Debug::CapturedContains("the equip flag 41_IsEquipped is \"yes\", not a boolean",
                                                engine::LogType::Warning));
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{30}));
    // The arsenal marked what is owned.
    EXPECT_TRUE(Shop(30).IsPurchased);
    EXPECT_TRUE(Shop(20).IsPurchased);
    EXPECT_FALSE(Shop(10).IsPurchased);
    // The player's skins see the look by its template.
    const auto looks = inventory->GetEquippedItems();
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].ItemType, InventoryItemType::WEAPON_AXE);
    EXPECT_EQ(looks[0].EquipGameObject, "PlayerWeaponSkin_AxeFire");
}

TEST_F(InventoryTest, ACatalogueEntryIsTakenFromTheShopBeforeTheHonorList) {
    SignIn();
    ArsenalItem twin = arsenal->HonorItems[0];
    twin.ItemId = 30;
    twin.JsonData = "{\"from\": \"honor\"}";
    arsenal->HonorItems.push_back(twin);
    EXPECT_EQ(inventory->GetCustomDataFromArsenal(30), Shop(30).JsonData);
    EXPECT_EQ(inventory->GetCustomDataFromArsenal(41), arsenal->HonorItems[0].JsonData);
    EXPECT_EQ(inventory->GetCustomDataFromArsenal(999), "");
    EXPECT_EQ(Inventory::GetCategoryNameByType(InventoryItemType::CHARACTER_SKIN), "ZAR-N");
    EXPECT_EQ(Inventory::GetCategoryNameByType(InventoryItemType::WEAPON_CLUB), "CLUB");
    EXPECT_EQ(Inventory::GetCategoryNameByType(InventoryItemType::DEEPLINK), "");
}

TEST_F(InventoryTest, EquippingWithReplacementWritesFalseForEveryOwnedItemOfTheKindThenTrue) {
    Owns({"30", "50", "12"}, {{"30_IsEquipped", "True"}});
    SignInAndLoad();
    CountUpdates();
    const int writesBefore = backend->CallCount(Call::UpdateUserData);
    inventory->EquipItemByItemId(50, true);
    Frames(1);
    EXPECT_EQ(backend->CallCount(Call::UpdateUserData) - writesBefore, 3); // 30 False, 50 False, 50 True
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{50}));
    EXPECT_EQ(inventoryUpdates, 1);
    EXPECT_FALSE(Owned(30).IsEquipped);
    EXPECT_TRUE(Owned(50).IsEquipped);
    auto stored = Stored();
    EXPECT_EQ(stored["30_IsEquipped"], "False");
    EXPECT_EQ(stored["50_IsEquipped"], "True");
    EXPECT_EQ(stored.count("12_IsEquipped"), 0u); // a pipe: not touched

    // Already equipped, no replacement: "True" again and nothing dispatched.
    inventory->EquipItemByItemId(50, false);
    Frames(1);
    EXPECT_EQ(backend->CallCount(Call::UpdateUserData) - writesBefore, 4);
    EXPECT_EQ(inventoryUpdates, 1);
    // Without replacement a second kind joins; an id not owned does nothing.
    inventory->EquipItemByItemId(12, false);
    inventory->EquipItemByItemId(77, true);
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{50, 12}));
    EXPECT_EQ(inventoryUpdates, 2);

    // Un-equipping clears the flag, stores "False" and dispatches.
    inventory->UnEquipItemByItemId(12);
    Frames(1);
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{50}));
    EXPECT_FALSE(Owned(12).IsEquipped);
    EXPECT_EQ(inventoryUpdates, 3);
    EXPECT_EQ(Stored()["12_IsEquipped"], "False");
    inventory->UnEquipItemByItemId(12); // not equipped: nothing
    EXPECT_EQ(inventoryUpdates, 3);

    // The list helpers add only equipped items and remove only un-equipped ones.
    InventoryItem pipe = Owned(12);
    inventory->AddToEquippedItemsList(pipe);
    EXPECT_EQ(inventory->EquippedItems.size(), 1u);
    pipe.IsEquipped = true;
    inventory->AddToEquippedItemsList(pipe);
    inventory->AddToEquippedItemsList(pipe);
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{50, 12}));
    inventory->RemoveFromEquippedItemsList(pipe);
    EXPECT_EQ(inventory->EquippedItems.size(), 2u);
    pipe.IsEquipped = false;
    inventory->RemoveFromEquippedItemsList(pipe);
    EXPECT_EQ(Ids(inventory->EquippedItems), (std::vector<int>{50}));
}

TEST_F(InventoryTest, ARefetchAddsOnlyNewItemsAndSignalsEachOne) {
    Owns({"30"});
    SignInAndLoad();
    int added = 0;
    inventory->InventoryUpdatedSignal.Connect(inventory, [&] { ++added; });
    ASSERT_TRUE(backend->GrantItem("Arsenal", "10"));
    ASSERT_TRUE(backend->GrantItem("Arsenal", "41"));
    Arsenal::OnArsenalUpdated.Dispatch();
    Frames(2);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Ids(inventory->InventoryItems), (std::vector<int>{30, 10, 41}));
    // Only known items: nothing.
    Arsenal::OnArsenalUpdated.Dispatch();
    Frames(2);
    EXPECT_EQ(added, 2);
    // An entry whose JSON does not parse is skipped with a warning; a failed refetch changes nothing.
    inventory->inventoryService->GetInventoryItems().push_back({12, "{broken"});
    inventory->OnArsenalUpdated();
    Frames(2);
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(engine::Debug::CapturedContains("Inventory : owned item 12 skipped: the item's JSON does not parse",
                                                engine::LogType::Warning));
    backend->SetFault(Call::GetUserInventory, Fault::Fail("down"));
    inventory->OnArsenalUpdated();
    Frames(2);
    EXPECT_EQ(inventory->InventoryItems.size(), 3u);

    // A purchase refetches through the arsenal's update signal.
    backend->ClearFaults();
    std::optional<bool> bought;
    arsenal->PurchaseItemByItemIdAndCallback(50, [&](bool ok, const std::string&) { bought = ok; });
    ASSERT_TRUE(FramesUntil([&] { return bought.has_value() && inventory->InventoryItems.size() == 4; }));
    EXPECT_EQ(inventory->InventoryItems.back().ItemId, 50);
}

TEST_F(InventoryTest, AFailedInventoryFetchLeavesTheModelEmptyAndUnloaded) {
    Owns({"30"});
    backend->SetFault(Call::GetUserInventory, Fault::Fail("down"));
    int loaded = 0;
    inventory->InventoryLoaded.Add([&] { ++loaded; });
    SignIn();
    Frames(3);
    EXPECT_FALSE(inventory->isLoaded);
    EXPECT_EQ(loaded, 0);
    EXPECT_TRUE(inventory->InventoryItems.empty());
    EXPECT_TRUE(engine::Debug::CapturedContains("Arsenal : Store Initialization Failed", engine::LogType::Error));
}

} // namespace
