#pragma once
// The game's model of what the player owns and has equipped, on the persistent
// platform-services object beside the catalogue model (Arsenal). Once the catalogue is in,
// it reads the owned items, joins each with its catalogue entry by item id, reads each
// item's equip flag from the per-player data ("<ItemId>_IsEquipped": "True"/"False") and
// stores equip changes back. The player's skins in a level read the equipped items.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/events/Multicast.h"
#include "framework/events/Signal.h"
#include "frontend/store/ArsenalItem.h"
#include "frontend/store/CatalogItemJson.h"
#include "player/PlayerHooks.h"
#include "services/PlatformServices.h"

class Arsenal;

struct InventoryItem {
    int ItemId = 0;
    std::string Name;
    InventoryItemType ItemType = InventoryItemType::CHARACTER_SKIN;
    std::string SubTitle;
    std::string Description;
    std::string Thumbnail;
    std::string LoadoutThumbnail;
    std::string Showcase;
    // A copy of the look the item equips, made when the item is loaded; kept inactive under
    // the inventory's object (so it lives across scene loads and runs nothing), for copying.
    engine::Ref<engine::GameObject> EquipGameObject;
    std::optional<InventoryItemStats> Stats;
    bool IsEquipped = false;
    // the catalogue item's JSON
    std::string JsonData;
};

class Inventory : public engine::Component, public IEquippedInventory {
public:
    // An equip change added or removed an equipped item.
    static inline Velqo::Framework::Events::Signal<> OnInventoryUpdated;
    static constexpr const char* kEquippedKeySuffix = "_IsEquipped";

    bool isLoaded = false;
    // owned items, in the inventory service's order
    std::vector<InventoryItem> InventoryItems;
    // equipped items, no two with the same id
    std::vector<InventoryItem> EquippedItems;
    engine::Ref<Velqo::Framework::PlatformServices::PlatformServices> platformService;
    std::shared_ptr<Velqo::Framework::PlatformServices::IInventoryService> inventoryService;
    std::shared_ptr<Velqo::Framework::PlatformServices::IUserDataService> userDataService;
    // Raised after the first load.
    Velqo::Framework::Events::Multicast<> InventoryLoaded;
    // Once for each newly owned item a refetch found.
    Velqo::Framework::Events::Signal<> InventoryUpdatedSignal;
    engine::Ref<Arsenal> ArsenalObj;

    void OnEnable() override;
    void OnDisable() override;

    void EquipItem(InventoryItem item, bool replacesEquipmentOfSameItemType);
    // Equips the owned item with that id, when there is one.
    void EquipItemByItemId(int itemId, bool replacesEquipmentOfSameItemType);
    // Clears the flag and stores "False"; an equipped item leaves the equipped list.
    void UnEquipItem(InventoryItem item);
    void UnEquipItemByItemId(int itemId);
    void UnEquipAllItemsOfType(InventoryItemType type);
    void AddToEquippedItemsList(const InventoryItem& item);
    void RemoveFromEquippedItemsList(const InventoryItem& item);
    void UpdateInventoryItem(const InventoryItem& item);
    // Empty, or not a boolean in any letter case: not equipped.
    bool CheckUserDataForItemEquippedState(int itemId);
    void SetUserDataForItemEquippedState(int itemId, bool state);
    // The catalogue JSON of the item: the shop list first, then the honor rewards; "" in neither.
    std::string GetCustomDataFromArsenal(int itemID);
    static std::string GetCategoryNameByType(InventoryItemType type);
    // Owned items know no deep-link kind: such an item counts as a character skin.
    static InventoryItemType GetOwnedItemType(const std::string& itemClass);
    static std::string GetEquipGameObjectFromCustomData(const CustomDataJson& customData);

    void LoadInventory();
    void OnArsenalUpdated();
    // Builds one owned item from the inventory service's record and its catalogue entry and
    // appends it (to the equipped list too when its flag says so); false, with a warning,
    // when it is skipped: a record that does not parse, or no catalogue entry.
    bool AddOwnedItem(const Velqo::Framework::PlatformServices::StoreItem& storeItem);

    // the player's skins: the equipped items' looks, by the template each was copied from
    std::vector<EquippedItem> GetEquippedItems() const override;
    // The first equipped character skin's look ("" for none), as the player's template is chosen by.
    std::string EquippedCharacterSkin() const;

private:
    void OnInventoryInitialized(bool status);
    void OnPlatformInventoryUpdated(bool status);
    void LoadInventoryItems();
    engine::GameObject* MakeEquipObject(const std::string& templateName);
    Velqo::Framework::PlatformServices::IUserDataService* UserData();
    bool Owns(int itemId) const;

    engine::Ref<engine::GameObject> equipObjects_;
};
