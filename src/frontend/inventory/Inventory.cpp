/*
 * Keeps the list of owned items and the equipped ones among them, pairing each item the platform's
 * inventory service reports with its Arsenal entry. Loading is a chain: OnEnable listens for
 * ArsenalLoaded, LoadInventory then creates the service, and the service's initialised callback
 * fills the lists, so the Arsenal's items must be there first. Later Arsenal updates make the
 * service refresh, and its update callback adds what is new. The equip state is stored through the
 * per-player data service, from which it is read back when an item is added.
 */
#include "frontend/inventory/Inventory.h"

#include <algorithm>
#include <cctype>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/SessionState.h"
#include "frontend/store/Arsenal.h"
#include "frontend/store/CatalogItemJson.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {

// Registered during static initialisation: the signal is static, so its listeners would otherwise
// outlast the session. The comma expression merely gives the constant a value.
const bool kInventorySignalReset =
    (engine::AddSessionReset([] { Inventory::OnInventoryUpdated.DisconnectAllListeners(); }), true);

std::string EquippedKey(int itemId) { return std::to_string(itemId) + Inventory::kEquippedKeySuffix; }

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

template <class List>
auto FindId(List& list, int itemId) {
    return std::find_if(list.begin(), list.end(), [&](const InventoryItem& i) { return i.ItemId == itemId; });
}

std::string WithoutClone(std::string name) {
    // Seven is the length of "(Clone)", so "Axe(Clone)" becomes "Axe"; a name without the suffix
    // passes unchanged.
    if (auto at = name.find("(Clone)"); at != std::string::npos) name.erase(at, 7);
    return name;
}

} // namespace

// ------------------------------------------------------------------ start-up and loading

void Inventory::OnEnable() {
    // Emptied here because LoadInventoryItems appends without looking for duplicates.
    InventoryItems.clear();
    EquippedItems.clear();
    if (!platformService) platformService = gameObject()->GetComponent<ps::PlatformServices>();
    ArsenalObj = gameObject()->GetComponent<Arsenal>();
    if (ArsenalObj) ArsenalObj->ArsenalLoaded.Add({this, &Inventory::LoadInventory});
    Arsenal::OnArsenalUpdated.Connect(this, &Inventory::OnArsenalUpdated);
}

void Inventory::OnDisable() {
    Arsenal::OnArsenalUpdated.Disconnect(this, &Inventory::OnArsenalUpdated);
    if (ArsenalObj) ArsenalObj->ArsenalLoaded.Remove({this, &Inventory::LoadInventory});
}

void Inventory::LoadInventory() {
    if (!platformService) return;
    userDataService = platformService->GetService<ps::IUserDataService>();
    inventoryService = platformService->CreateInventoryService();
    if (!inventoryService) return;
    inventoryService->GetOnInventoryInitializedCallback().Connect(this, &Inventory::OnInventoryInitialized);
    inventoryService->OnInventoryUpdated().Connect(this, &Inventory::OnPlatformInventoryUpdated);
}

void Inventory::OnArsenalUpdated() {
    if (inventoryService) inventoryService->UpdateInventory();
}

void Inventory::OnInventoryInitialized(bool status) {
    if (status)
        LoadInventoryItems();
    else
        engine::Debug::LogError("Arsenal : Store Initialization Failed");
    // Disconnected after success and failure alike, so a repeated callback can't append the owned
    // items a second time.
    if (inventoryService)
        inventoryService->GetOnInventoryInitializedCallback().Disconnect(this, &Inventory::OnInventoryInitialized);
}

void Inventory::LoadInventoryItems() {
    // A copy: building an item may run code that asks the service again.
    const std::vector<ps::StoreItem> owned = inventoryService->GetInventoryItems();
    for (const ps::StoreItem& item : owned) AddOwnedItem(item);
    // Set before the event, so listeners that check the flag find it true.
    isLoaded = true;
    InventoryLoaded.Invoke();
}

void Inventory::OnPlatformInventoryUpdated(bool status) {
    if (!status || !inventoryService) return;
    const std::vector<ps::StoreItem> owned = inventoryService->GetInventoryItems();
    // Signals once per item added: holding 3 and 5 and told of 3, 5 and 9, it adds 9 and signals
    // once. An item AddOwnedItem turns down is tried again at the next update.
    for (const ps::StoreItem& item : owned)
        if (!Owns(item.ItemId) && AddOwnedItem(item)) InventoryUpdatedSignal.Dispatch();
}

bool Inventory::Owns(int itemId) const {
    return std::any_of(InventoryItems.begin(), InventoryItems.end(), [&](const InventoryItem& i) { return i.ItemId == itemId; });
}

// Reads two JSON texts: the owned item's own gives the display name, the Arsenal's gives the
// description, type, pictures and stats. If either can't be used, it returns false before any list
// or object is touched.
bool Inventory::AddOwnedItem(const ps::StoreItem& storeItem) {
    const std::string id = std::to_string(storeItem.ItemId);
    std::string why;
    auto instance = ParseCatalogItemJson(storeItem.JsonData, why);
    if (!instance) {
        engine::Debug::LogWarning("Inventory : owned item " + id + " skipped: " + why);
        return false;
    }
    const std::string catalogueJson = GetCustomDataFromArsenal(storeItem.ItemId);
    if (catalogueJson.empty()) {
        engine::Debug::LogWarning("Inventory : owned item " + id + " skipped: it has no catalogue entry");
        return false;
    }
    auto catalogue = ParseCatalogItemJson(catalogueJson, why);
    if (!catalogue) {
        engine::Debug::LogWarning("Inventory : owned item " + id + " skipped: its catalogue entry: " + why);
        return false;
    }
    const CustomDataJson& custom = catalogue->CustomData;
    const bool equipped = CheckUserDataForItemEquippedState(storeItem.ItemId);
    InventoryItem item;
    item.ItemId = storeItem.ItemId;
    item.Description = catalogue->Description;
    // May be null, when no template is named or found; the item is still listed and can be
    // equipped, but GetEquippedItems leaves it out.
    item.EquipGameObject = MakeEquipObject(GetEquipGameObjectFromCustomData(custom));
    item.IsEquipped = equipped;
    item.ItemType = GetOwnedItemType(catalogue->ItemClass);
    item.Name = instance->DisplayName;
    item.Showcase = Arsenal::GetShowcaseStringFromCustomData(custom);
    item.Stats = Arsenal::GetStatsFromCustomData(custom);
    item.SubTitle = Arsenal::GetSubtitleFromCustomData(custom);
    item.Thumbnail = Arsenal::GetThumbnailImagePath(custom);
    item.LoadoutThumbnail = Arsenal::GetLoadoutThumbnailImagePath(custom);
    item.JsonData = catalogueJson;
    InventoryItems.push_back(item);
    // The two lists hold separate copies tied by ItemId, so a later change has to reach both.
    if (item.IsEquipped) AddToEquippedItemsList(item);
    return true;
}

engine::GameObject* Inventory::MakeEquipObject(const std::string& templateName) {
    if (templateName.empty()) return nullptr;
    if (engine::Resources::FindAssetPath("templates/" + templateName).empty()) {
        engine::Debug::LogWarning("Inventory : there is no template \"" + templateName + "\" to equip");
        return nullptr;
    }
    // Kept inactive, so a weapon or a character made here wakes only as the copy the player wears.
    if (!equipObjects_) {
        engine::GameObject* holder = engine::Engine::Get().CreateGameObject("EquipObjects", gameObject()->scene());
        // Deactivated before anything is put under it, so the first object made is covered as
        // well. One holder serves all items.
        holder->SetActive(false);
        holder->transform()->SetParent(transform(), false);
        equipObjects_ = holder;
    }
    return engine::Instantiate(templateName, equipObjects_->transform());
}

// ------------------------------------------------------------------ equip state

void Inventory::EquipItem(InventoryItem item, bool replacesEquipmentOfSameItemType) {
    // Must come before the rest: it removes everything of this type and stores "False" for it,
    // this item included, and the next line then stores "True". Done later, it would undo the
    // equip.
    if (replacesEquipmentOfSameItemType) UnEquipAllItemsOfType(item.ItemType);
    SetUserDataForItemEquippedState(item.ItemId, true);
    item.IsEquipped = true;
    // An item already equipped gets its flag stored again, but the lists stay as they are and no
    // listener is called.
    if (FindId(EquippedItems, item.ItemId) != EquippedItems.end()) return;
    EquippedItems.push_back(item);
    UpdateInventoryItem(item);
    OnInventoryUpdated.Dispatch();
}

void Inventory::EquipItemByItemId(int itemId, bool replacesEquipmentOfSameItemType) {
    auto it = FindId(InventoryItems, itemId);
    if (it != InventoryItems.end()) EquipItem(*it, replacesEquipmentOfSameItemType);
}

void Inventory::UnEquipItem(InventoryItem item) {
    item.IsEquipped = false;
    SetUserDataForItemEquippedState(item.ItemId, false);
    auto it = FindId(EquippedItems, item.ItemId);
    // For an item that wasn't equipped, only the stored flag is written; there is no signal.
    if (it == EquippedItems.end()) return;
    EquippedItems.erase(it);
    UpdateInventoryItem(item);
    OnInventoryUpdated.Dispatch();
}

void Inventory::UnEquipItemByItemId(int itemId) {
    auto it = FindId(EquippedItems, itemId);
    // Passing by value matters here: UnEquipItem erases the element `it` points to and goes on
    // using the item afterwards.
    if (it != EquippedItems.end()) UnEquipItem(*it);
}

// Stores "False" for each owned item of the type, equipped or not. It raises no signal; EquipItem
// does that once the new item is in.
void Inventory::UnEquipAllItemsOfType(InventoryItemType type) {
    std::erase_if(EquippedItems, [&](const InventoryItem& i) { return i.ItemType == type; });
    for (InventoryItem& owned : InventoryItems) {
        if (owned.ItemType != type) continue;
        owned.IsEquipped = false;
        SetUserDataForItemEquippedState(owned.ItemId, false);
    }
}

// Refuses an id already present, which keeps EquippedItems free of duplicates.
void Inventory::AddToEquippedItemsList(const InventoryItem& item) {
    if (item.IsEquipped && FindId(EquippedItems, item.ItemId) == EquippedItems.end()) EquippedItems.push_back(item);
}

// The caller clears IsEquipped first; an item with the flag still set stays in the list.
void Inventory::RemoveFromEquippedItemsList(const InventoryItem& item) {
    if (item.IsEquipped) return;
    if (auto it = FindId(EquippedItems, item.ItemId); it != EquippedItems.end()) EquippedItems.erase(it);
}

void Inventory::UpdateInventoryItem(const InventoryItem& item) {
    // The whole entry is overwritten, so `item` has to be a complete copy, not just an id and a
    // flag. An id that isn't owned is ignored.
    if (auto it = FindId(InventoryItems, item.ItemId); it != InventoryItems.end()) *it = item;
}

ps::IUserDataService* Inventory::UserData() {
    // Asked for again while still null, so a service that becomes available after LoadInventory is
    // picked up on a later call.
    if (!userDataService && platformService) userDataService = platformService->GetService<ps::IUserDataService>();
    return userDataService.get();
}

bool Inventory::CheckUserDataForItemEquippedState(int itemId) {
    ps::IUserDataService* data = UserData();
    const std::string value = data ? data->GetUserData(EquippedKey(itemId)) : "";
    // No service and no stored value both count as not equipped, without a warning. Case is
    // ignored below, so the "True" written by the setter matches.
    if (value.empty()) return false;
    const std::string lower = Lower(value);
    if (lower == "true") return true;
    if (lower != "false")
        engine::Debug::LogWarning("Inventory : the equip flag " + EquippedKey(itemId) + " is \"" + value +
                                  "\", not a boolean; read as not equipped");
    return false;
}

void Inventory::SetUserDataForItemEquippedState(int itemId, bool state) {
    if (ps::IUserDataService* data = UserData())
        data->SetUserData(EquippedKey(itemId), state ? "True" : "False");
    else
        engine::Debug::LogWarning("Inventory : no per-player data service; " + EquippedKey(itemId) + " not stored");
}

// ------------------------------------------------------------------ readers

std::string Inventory::GetCustomDataFromArsenal(int itemID) {
    if (!ArsenalObj) return "";
    // ArsenalItems is searched first and wins if an id is in both lists. An empty result makes
    // AddOwnedItem skip the item.
    for (const auto* list : {&ArsenalObj->ArsenalItems, &ArsenalObj->HonorItems}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const ArsenalItem& i) { return i.ItemId == itemID; });
        if (it != list->end()) return it->JsonData;
    }
    return "";
}

std::string Inventory::GetCategoryNameByType(InventoryItemType type) {
    switch (type) {
    case InventoryItemType::WEAPON_CLUB: return "CLUB";
    case InventoryItemType::WEAPON_AXE: return "AXE";
    case InventoryItemType::WEAPON_PIPE: return "PIPE";
    case InventoryItemType::CHARACTER_SKIN: return "ZAR-N";
    default: return "";
    }
}

InventoryItemType Inventory::GetOwnedItemType(const std::string& itemClass) {
    const InventoryItemType type = Arsenal::GetInventoryItemTypeFromString(itemClass);
    // An owned item is never listed as DEEPLINK: that class is stored as CHARACTER_SKIN, and so
    // shares its one-at-a-time replacement in EquipItem.
    return type == InventoryItemType::DEEPLINK ? InventoryItemType::CHARACTER_SKIN : type;
}

std::string Inventory::GetEquipGameObjectFromCustomData(const CustomDataJson& customData) {
    return CustomText(customData, "EquipGameObject");
}

std::vector<EquippedItem> Inventory::GetEquippedItems() const {
    std::vector<EquippedItem> looks;
    for (const InventoryItem& item : EquippedItems)
        if (item.EquipGameObject) looks.push_back({item.ItemType, WithoutClone(item.EquipGameObject->name)});
    return looks;
}

std::string Inventory::EquippedCharacterSkin() const {
    // The first equipped skin that has an object wins. Its name is returned as it stands, whereas
    // GetEquippedItems strips the clone suffix.
    for (const InventoryItem& item : EquippedItems)
        if (item.ItemType == InventoryItemType::CHARACTER_SKIN && item.EquipGameObject) return item.EquipGameObject->name;
    return "";
}
