#pragma once
// The loadout tab: a category tile per item kind; choosing one lists the owned items of
// that kind and shows the kind on the menu character; choosing an item equips it in
// place of the one of its kind and shows it on the character at once.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "frontend/inventory/Inventory.h"

class ButtonClickManager;

struct CatagoryNameImage {
    std::string CategoryName;
    std::string CategoryImage; // picture
};

// Adds the UI click sound to a tile's own button, or says the sound player is missing.
class ZUILoadoutTileBase : public engine::Component {
public:
    engine::Ref<engine::Button> TileBtn;
    engine::Ref<engine::Button> thisbutton;
    engine::Ref<ButtonClickManager> bcm;

    void Awake() override;

private:
    void Click();
};

class ZUIPrimaryLoadoutTile : public ZUILoadoutTileBase {
public:
    engine::Ref<engine::Text> TileText;
    engine::Ref<engine::Image> TileImage;

    void SetLoadoutTile(const std::string& text, const std::string& picture);
};

class ZUISecondaryLoadoutTile : public ZUILoadoutTileBase {
public:
    engine::Ref<engine::Text> TileText;
    engine::Ref<engine::Image> TileImage;
    engine::Ref<engine::Image> PlayerSkinImage;
    int itemId = 0;

    void SetLoadoutTile(const InventoryItem& item);
};

class ZUILoadoutTab : public engine::Component {
public:
    engine::Ref<Inventory> InventoryObj;
    engine::Ref<engine::GameObject> PrimaryContainer;
    std::string LoadoutPrimaryTile; // template
    engine::Ref<engine::GameObject> SecondaryContainer;
    std::string LoadoutSecondaryTile; // template
    engine::Ref<engine::GameObject> NoItemText;
    std::vector<CatagoryNameImage> NameImageDictionary;

    void Start() override;

    void InitPrimaryLoadoutItem(InventoryItemType type, int index);
    void InitSecondaryLoadout(InventoryItemType type);
    void EquipItem(const InventoryItem& item);
    void ClearContainer();
    // The picture of the first record of that name; "" when there is none.
    std::string GetSpriteByName(const std::string& name) const;
    void SetCurrentlyEquippedSkinToCharacter(InventoryItemType type);
};
