#pragma once
// The game's model of what the player owns, on the persistent platform-services object
// beside the catalogue model (Arsenal).
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/events/Multicast.h"
#include "frontend/store/ArsenalItem.h"

struct InventoryItem {
    int ItemId = 0;
    std::string Name;
    InventoryItemType ItemType = InventoryItemType::CHARACTER_SKIN;
    std::string SubTitle;
    std::string Description;
    std::string Thumbnail;
    std::string LoadoutThumbnail;
    std::string Showcase;
    engine::Ref<engine::GameObject> EquipGameObject;
    std::optional<InventoryItemStats> Stats;
    bool IsEquipped = false;
    // the catalogue item's JSON
    std::string JsonData;
};

class Inventory : public engine::Component {
public:
    // owned items, in the inventory service's order
    std::vector<InventoryItem> InventoryItems;
    // Raised after the first load.
    Velqo::Framework::Events::Multicast<> InventoryLoaded;
};
