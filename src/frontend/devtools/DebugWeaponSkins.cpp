/*
 * Turns the owned inventory into a list of pressable rows each time the tester is enabled, and
 * drops the rows again when it is disabled. Each item's JSON is first reduced to a weapon kind and
 * a template name; items that fail this get no row. A press replaces the matching weapon through
 * the skin component, then reads the new object back from that component's slot and reports it to
 * the weapons manager as a pick-up.
 */
#include "frontend/devtools/DebugWeaponSkins.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/match/kv_GameManager.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"
#include "frontend/store/CatalogItemJson.h"
#include "player/SkinComponent.h"
#include "player/WeaponTypes.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"

DebugWeaponSkins::DebugWeaponSkins() { RegisterMethod("Back", [this] { Back(); }); }

std::optional<DebugWeaponSkins::WeaponSkin> DebugWeaponSkins::ReadWeaponSkin(const InventoryItem& item) {
    // The parser's reason is dropped: an unreadable item is simply left out of the list, with no
    // log line.
    std::string why;
    const auto record = ParseCatalogItemJson(item.JsonData, why);
    if (!record) return std::nullopt;
    const InventoryItemType type = Arsenal::GetInventoryItemTypeFromString(record->ItemClass);
    if (type != InventoryItemType::WEAPON_CLUB && type != InventoryItemType::WEAPON_AXE &&
        type != InventoryItemType::WEAPON_PIPE)
        return std::nullopt;
    std::string look = CustomText(record->CustomData, "EquipGameObject");
    // The look is a template of the built-in resources; a name that is none, or a path, is refused.
    if (look.empty() || look.find_first_of("/\\.") != std::string::npos ||
        engine::Resources::FindAssetPath("templates/" + look).empty())
        return std::nullopt;
    return WeaponSkin{type, std::move(look)};
}

void DebugWeaponSkins::OnEnable() {
    if (!inventory) inventory = engine::FindObjectOfType<Inventory>(true);
    // Looked up again on a later enable while it is still null, so the tester may be opened before
    // the local player exists.
    if (!skinComponent) {
        const kv_GameManager* gm = kv_GameManager::Instance();
        engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
        skinComponent = player ? player->GetComponentInChildren<SkinComponent>(true) : nullptr;
    }
    // Clearing first also keeps the row offsets right, since they are counted from rows_.size().
    ClearRows();
    const Inventory* owned = inventory.get();
    if (!owned || !DebugInventoryItem) return;
    for (const InventoryItem& item : owned->InventoryItems) {
        const auto skin = ReadWeaponSkin(item);
        if (!skin) continue; // not a weapon skin this tester can put on
        engine::GameObject* row = engine::Instantiate(DebugInventoryItem.get(), ScrollViewContentArea.get());
        if (!row) continue;
        row->name = item.Name;
        // One under the other, from the template's place down.
        if (auto* place = row->GetComponent<engine::RectTransform>())
            place->anchoredPosition.y -= static_cast<float>(rows_.size()) * (place->sizeDelta.y + RowGap);
        row->SetActive(true);
        if (auto* label = row->GetComponentInChildren<engine::Text>(true)) label->text = item.Name;
        // The skin is captured by value because the optional it comes from ends with this loop
        // pass, long before a press.
        if (auto* button = row->GetComponentInChildren<engine::Button>(true))
            button->onClick.AddListener(this, [this, chosen = *skin] { Equip(chosen); });
        rows_.emplace_back(row);
    }
}

void DebugWeaponSkins::OnDisable() {
    ClearRows();
    // Forces a new lookup at the next enable; skinComponent is kept.
    inventory.reset();
}

void DebugWeaponSkins::ClearRows() {
    for (const auto& row : rows_)
        if (row) engine::Destroy(row.get());
    rows_.clear();
}

std::vector<std::string> DebugWeaponSkins::RowNames() const {
    std::vector<std::string> names;
    // Skips rows whose destruction is already requested but which the engine has not removed yet.
    for (const auto& row : rows_)
        if (row && !row->IsPendingDestroy()) names.push_back(row->name);
    return names;
}

void DebugWeaponSkins::Back() { gameObject()->SetActive(false); }

void DebugWeaponSkins::Equip(const WeaponSkin& skin) {
    SkinComponent* skins = skinComponent.get();
    if (!skins) {
        engine::Debug::LogWarning("DebugWeaponSkins: no player to put the skin on");
        return;
    }
    // Points at the component's field, not at its present object, so that reading it after the
    // switch yields what the Replace call left there.
    engine::Ref<engine::GameObject>* slot = nullptr;
    switch (skin.type) {
    case InventoryItemType::WEAPON_CLUB:
        skins->ReplaceClubWithSkin(skin.equipGameObject);
        slot = &skins->ClubGameObject;
        break;
    case InventoryItemType::WEAPON_AXE:
        skins->ReplaceAxeWithSkin(skin.equipGameObject);
        slot = &skins->AxeGameObject;
        break;
    case InventoryItemType::WEAPON_PIPE:
        skins->ReplacePipeWithSkin(skin.equipGameObject);
        slot = &skins->PipeGameObject;
        break;
    default: return;
    }
    engine::GameObject* created = slot ? slot->get() : nullptr;
    const kv_Gun* gun = created ? created->GetComponent<kv_Gun>() : nullptr;
    kv_GunManager* weapons = skins->WeaponManager.get();
    // Without a kv_Gun on the object or a weapons manager no pick-up is reported, though the
    // Replace call has already run.
    if (!gun || !weapons) return;
    GunPickUpData pickUp;
    // The ID comes from the created weapon itself; the remaining numbers are the tester's fixed
    // load from the header.
    pickUp.ID = gun->GunID;
    pickUp.ItemObject = created;
    pickUp.Value1 = SkinValue;
    pickUp.Clips = SkinClips;
    pickUp.Bullets = SkinBullets;
    pickUp.currentDurability = SkinDurability;
    weapons->PickUpGun(pickUp);
}
