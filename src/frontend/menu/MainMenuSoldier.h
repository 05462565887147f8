#pragma once
// The main menu's character: it wears the equipped character skin and weapon skins and
// holds the weapon of the kind last looked at (kept in the preferences); and the one-shot
// swap of its model for another character skin.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "frontend/inventory/Inventory.h"

class SkinComponent;

class MainMenuSoldier : public engine::Component {
public:
    static constexpr const char* LAST_EQUIPPED_ITEM_TYPE_KEY = "LastEquippedItemType";

    engine::Ref<engine::GameObject> Soldier;
    engine::Ref<Inventory> inventory;

    static MainMenuSoldier* Find();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnInventoryUpdated();
    static std::optional<InventoryItem> GetCharacterSkinFromEquippedItems(const std::vector<InventoryItem>& items);
    void UpdateWeaponSkins();
    // Runs CheckAndEquipLastWeapon after one frame's time.
    void InvokeCheckAndEquipLastWeapon();
    void CheckAndEquipLastWeapon();
    void UnequipCurrentWeapon();
    void EquipCurrentlyEquippedAxe();
    void EquipCurrentlyEquippedClub();
    void EquipCurrentlyEquippedPipe();
    // A weapon skin goes on the character's weapon of its kind.
    void EquipInventoryItem(const InventoryItem& item);
    void EquipExistingWeaponOfType(InventoryItemType type);
    static void SetLastEquippedWeaponKey(InventoryItemType type);
    void SetCharacterSkinToEquippedWeaponState();
    // Puts the model of a character skin in place of the current one.
    void SwapModel(const InventoryItem& characterSkin);

    // The current model's skin component; null without one.
    SkinComponent* Skins() const;

private:
    void EquipWeaponOfKind(InventoryItemType type);
    Velqo::Framework::Events::Callback<> onLoaded_;
    bool listening_ = false;
};

// Puts a character skin's model in place of the menu character's current one: the new
// model is made first and takes the old one's pose; a model that does not load leaves
// the old one standing.
class ReplaceCharacterSkinInMainMenu {
public:
    ReplaceCharacterSkinInMainMenu(InventoryItem item, engine::GameObject* model);

    InventoryItem inventoryItem;
    // The model: the new one after a successful Equip.
    engine::GameObject* Soldier() const { return soldier_.get(); }

    // False (nothing changed) when the item is no character skin or its model did not load.
    bool Equip();
    bool EquipSkin();
    void RemoveCurrentSoldier();
    engine::GameObject* AddNewSoldier(engine::Transform* parent, const engine::Transform* old);
    void UpdateWithOrWithoutWeaponSkin();
    void ReEquipWeapon();

    // The model's look with or without a weapon, and its animator's "isEquipped".
    static void ShowWeaponState(engine::GameObject* model, bool equipped);

private:
    engine::Ref<engine::GameObject> soldier_;
    engine::Ref<engine::GameObject> old_;
};
