// An owned item as the inventory service hands it over, joined with a catalogue entry and
// an equip flag: the input holds the three, split at its first two newlines (owned record,
// catalogue record, stored flag). Then the item is equipped and un-equipped.
#include "FuzzSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"

namespace ps = Velqo::Framework::PlatformServices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const std::string text = fuzz::Text(data, size);
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
    const std::string owned = text.substr(0, first);
    const std::string catalogue = first == std::string::npos ? text : text.substr(first + 1, second - first - 1);
    const std::string flag = second == std::string::npos ? "" : text.substr(second + 1);

    engine::GameObject* object = engine::CreateGameObject("PlatformServices");
    auto* arsenal = object->AddComponent<Arsenal>();
    auto* inventory = object->AddComponent<Inventory>();
    auto store = std::make_shared<ps::BackendStoreService>();
    store->storeItems = {{7, catalogue}};
    arsenal->storeService = store;
    engine::Debug::isDebugBuild() = true; // every entry listed, live or not
    arsenal->LoadArsenalItems();
    engine::Debug::isDebugBuild() = false;
    auto userData = std::make_shared<ps::BackendUserDataService>();
    userData->LocalData["7_IsEquipped"] = flag;
    inventory->userDataService = userData;
    if (inventory->AddOwnedItem({7, owned})) {
        inventory->GetEquippedItems();
        inventory->EquippedCharacterSkin();
        inventory->EquipItemByItemId(7, true);
        inventory->EquipItemByItemId(7, false);
        inventory->UnEquipItemByItemId(7);
        inventory->UnEquipAllItemsOfType(inventory->InventoryItems[0].ItemType);
    }
    fuzz::DeliverAnswers();
    return 0;
}
