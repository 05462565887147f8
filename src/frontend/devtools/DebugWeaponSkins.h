#pragma once
// The level's weapon-skin tester of the developer tools: lists the owned weapon skins as
// rows and, when one is pressed, puts that skin on the player's club, axe or pipe and hands
// the weapons manager the new weapon.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "player/PlayerHooks.h"

class Inventory;
class SkinComponent;
struct InventoryItem;

class DebugWeaponSkins : public engine::Component {
public:
    // What a new weapon from the tester carries.
    static constexpr int SkinDurability = 100;
    static constexpr float SkinValue = 100.f;
    static constexpr int SkinClips = 10;
    static constexpr int SkinBullets = 10;
    static constexpr float RowGap = 10.f;

    engine::Ref<engine::GameObject> DebugInventoryItem; // the row template: a button with a label
    engine::Ref<engine::Transform> ScrollViewContentArea;
    engine::Ref<Inventory> inventory;        // the front end's, found when not set
    engine::Ref<SkinComponent> skinComponent; // the local player's, found when not set

    // A weapon skin's kind and look, read from an owned item's JSON; none for an item that
    // is not a club, axe or pipe skin with a look to create.
    struct WeaponSkin {
        InventoryItemType type;
        std::string equipGameObject;
    };
    static std::optional<WeaponSkin> ReadWeaponSkin(const InventoryItem& item);

    DebugWeaponSkins();
    void OnEnable() override;
    void OnDisable() override;

    // The back button: hides the tester.
    void Back();
    void Equip(const WeaponSkin& skin);

    // The rows shown now, by item name.
    std::vector<std::string> RowNames() const;

private:
    void ClearRows();
    std::vector<engine::Ref<engine::GameObject>> rows_;
};
