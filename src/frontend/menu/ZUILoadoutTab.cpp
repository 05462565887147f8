/*
 * Fills two grids, one of item categories and one of the owned items of the chosen category. A
 * category press runs InitSecondaryLoadout, which rebuilds the second grid from the inventory; an
 * item press runs EquipItem, which updates the inventory and then the menu character. Both grids
 * get their tiles from MakeTile, and the tiles add their own click sound separately from the tab's
 * actions.
 */
#include "frontend/menu/ZUILoadoutTab.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "frontend/menu/ButtonClickManager.h"
#include "frontend/menu/MainMenuSoldier.h"
#include "frontend/menu/MenuSupport.h"
#include "services/AnalyticsService.h"
#include "services/PlatformServices.h"

using MenuSupport::SetText;
using MenuSupport::ShowObjectOf;

// ---------------------------------------------------------------- tiles

void ZUILoadoutTileBase::Awake() {
    thisbutton = TileBtn ? TileBtn : engine::Ref<engine::Button>(GetComponent<engine::Button>());
    bcm = ButtonClickManager::Find();
    // Without a sound player no sound listener is added, but the tile still works, since the tab
    // attaches its action to TileBtn itself.
    if (!bcm) {
        engine::Debug::LogError("BCCM is empty");
        return;
    }
    if (engine::Button* b = thisbutton.get()) b->onClick.AddListener(this, &ZUILoadoutTileBase::Click);
}

void ZUILoadoutTileBase::Click() {
    if (ButtonClickManager* sounds = bcm.get()) sounds->ButtonClick();
}

void ZUIPrimaryLoadoutTile::SetLoadoutTile(const std::string& text, const std::string& picture) {
    SetText(TileText.get(), text);
    // GetSpriteByName gives an empty string for a category with no record; the tile then keeps the
    // picture it already has.
    if (!picture.empty()) MenuSupport::SetPicture(TileImage.get(), picture);
}

void ZUISecondaryLoadoutTile::SetLoadoutTile(const InventoryItem& item) {
    itemId = item.ItemId;
    SetText(TileText.get(), item.Name);
    // Character skins use their own image and the LoadoutThumbnail picture, other kinds TileImage
    // and Thumbnail. The other image is hidden so the two never show together.
    const bool character = item.ItemType == InventoryItemType::CHARACTER_SKIN;
    ShowObjectOf(character ? TileImage : PlayerSkinImage, false);
    ShowObjectOf(character ? PlayerSkinImage : TileImage, true);
    if (character)
        MenuSupport::SetPicture(PlayerSkinImage.get(), item.LoadoutThumbnail);
    else
        MenuSupport::SetPicture(TileImage.get(), item.Thumbnail);
}

// ---------------------------------------------------------------- tab

namespace {

// Instantiates a tile template under a container at the index-th place of its grid.
template <class Tile>
Tile* MakeTile(const std::string& templateName, engine::GameObject* container, int index, const std::string& name) {
    engine::GameObject* go = engine::Instantiate(templateName, container ? container->transform() : nullptr);
    Tile* tile = go ? go->GetComponent<Tile>() : nullptr;
    // On failure the object just made is destroyed and null returned, so callers must check before
    // using the tile.
    if (!tile) {
        engine::Debug::LogError("ZUILoadoutTab: the tile template '" + templateName + "' has no loadout tile");
        if (go) engine::Destroy(go);
        return nullptr;
    }
    go->name = name;
    MenuSupport::PlaceInGrid(go->GetComponent<engine::RectTransform>(), index,
                             container ? container->GetComponent<engine::RectTransform>() : nullptr);
    return tile;
}

} // namespace

void ZUILoadoutTab::Start() {
    auto* facade = Velqo::Framework::PlatformServices::PlatformServices::Instance();
    // An inventory already assigned is kept; the facade is asked only when none is set.
    if (!InventoryObj && facade) InventoryObj = facade->GetComponent<Inventory>();
    int index = 0;
    // The order of this list is the order on screen: clubs take place 0, axes 1, pipes 2 and
    // character skins 3.
    for (InventoryItemType type : {InventoryItemType::WEAPON_CLUB, InventoryItemType::WEAPON_AXE, InventoryItemType::WEAPON_PIPE,
                                   InventoryItemType::CHARACTER_SKIN})
        InitPrimaryLoadoutItem(type, index++);
    // No category is chosen yet, so the second grid is empty and the text shows until
    // InitSecondaryLoadout finds an item.
    MenuSupport::SetActive(NoItemText, true);
}

void ZUILoadoutTab::InitPrimaryLoadoutItem(InventoryItemType type, int index) {
    const std::string name = Inventory::GetCategoryNameByType(type);
    auto* tile = MakeTile<ZUIPrimaryLoadoutTile>(LoadoutPrimaryTile, PrimaryContainer.get(), index, "Category " + name);
    if (!tile) return;
    tile->SetLoadoutTile(name, GetSpriteByName(name));
    if (engine::Button* b = tile->TileBtn.get()) b->onClick.AddListener(this, [this, type] { InitSecondaryLoadout(type); });
}

void ZUILoadoutTab::InitSecondaryLoadout(InventoryItemType type) {
    ClearContainer();
    SetCurrentlyEquippedSkinToCharacter(type);
    // Counts tiles made, not items seen, and so serves as both the next grid place and the test
    // for the empty text. For axes in a list of axe, club, axe, the tiles take places 0 and 1, and
    // made ends at 2, which hides the text.
    int made = 0;
    if (Inventory* inventory = InventoryObj.get()) {
        for (const InventoryItem& item : inventory->InventoryItems) {
            if (item.ItemType != type) continue;
            auto* tile = MakeTile<ZUISecondaryLoadoutTile>(LoadoutSecondaryTile, SecondaryContainer.get(), made,
                                                           "Item " + std::to_string(item.ItemId));
            if (!tile) continue;
            tile->SetLoadoutTile(item);
            const int id = item.ItemId;
            if (engine::Button* b = tile->TileBtn.get())
                b->onClick.AddListener(this, [this, id] {
                    // The item is looked up by id at press time, as the inventory may have changed
                    // since the tile was made.
                    Inventory* owned = InventoryObj.get();
                    if (!owned) return;
                    for (const InventoryItem& i : owned->InventoryItems)
                        if (i.ItemId == id) {
                            // Passes a copy, because equipping works on the inventory whose list
                            // this loop is reading; returning at once also avoids stepping through
                            // a list that may have changed.
                            EquipItem(InventoryItem(i));
                            return;
                        }
                });
            ++made;
        }
    }
    MenuSupport::SetActive(NoItemText, made == 0);
}

void ZUILoadoutTab::EquipItem(const InventoryItem& item) {
    engine::Debug::Log("Show the item in the Loadout : " + std::to_string(item.ItemId));
    if (auto analytics = MenuSupport::Analytics())
        analytics->LogItemSpentBIEvent(MenuSupport::LoginModeName(), "Loadout", item.Name, 0, 0);
    // The inventory comes first and does not depend on the character: with no soldier found, the
    // item is still equipped and only the display step is skipped.
    if (Inventory* inventory = InventoryObj.get()) inventory->EquipItem(item, true);
    MainMenuSoldier* soldier = MainMenuSoldier::Find();
    if (!soldier) return;
    if (item.ItemType == InventoryItemType::CHARACTER_SKIN)
        soldier->SwapModel(item);
    else
        soldier->EquipInventoryItem(item);
}

void ZUILoadoutTab::ClearContainer() {
    MenuSupport::DestroyChildren(SecondaryContainer.get());
}

std::string ZUILoadoutTab::GetSpriteByName(const std::string& name) const {
    for (const CatagoryNameImage& record : NameImageDictionary)
        if (record.CategoryName == name) return record.CategoryImage;
    return "";
}

void ZUILoadoutTab::SetCurrentlyEquippedSkinToCharacter(InventoryItemType type) {
    if (MainMenuSoldier* soldier = MainMenuSoldier::Find()) soldier->EquipExistingWeaponOfType(type);
}
