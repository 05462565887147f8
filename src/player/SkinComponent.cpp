/*
 * When the component is enabled, it walks the equipped items and sends those of type club, axe and
 * pipe to Replace, each with the reference to its current object. Replace instantiates the skin
 * template, carries pose, active flag and durability over from the old object, and hands the new
 * gun to UpdateGunManager. That method points the manager's gun list, equipped slots and held
 * weapon at it. The old object is destroyed only after this, and the component's reference then
 * moves to the copy.
 */
#include "player/SkinComponent.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"

void SkinComponent::OnEnable() {
    if (!WeaponManager) WeaponManager = transform()->root()->gameObject()->GetComponentInChildren<kv_GunManager>(true);
    inventory = FindImplementation<IEquippedInventory>();
    IEquippedInventory* items = inventory.get();
    if (!items) return;
    for (const EquippedItem& item : items->GetEquippedItems()) {
        switch (item.ItemType) {
        case InventoryItemType::WEAPON_CLUB: ReplaceClubWithSkin(item.EquipGameObject); break;
        case InventoryItemType::WEAPON_AXE: ReplaceAxeWithSkin(item.EquipGameObject); break;
        case InventoryItemType::WEAPON_PIPE: ReplacePipeWithSkin(item.EquipGameObject); break;
        default: break;
        }
    }
}

void SkinComponent::ReplaceAxeWithSkin(const std::string& obj) { Replace(AxeGameObject, obj); }
void SkinComponent::ReplaceClubWithSkin(const std::string& obj) { Replace(ClubGameObject, obj); }
void SkinComponent::ReplacePipeWithSkin(const std::string& obj) { Replace(PipeGameObject, obj); }

void SkinComponent::Replace(engine::Ref<engine::GameObject>& current, const std::string& skinTemplate) {
    engine::GameObject* copy = engine::Instantiate(skinTemplate);
    // If no copy could be made, the old weapon stays in place and the reference is unchanged.
    if (!copy) return;
    engine::GameObject* old = current.get();
    if (old) {
        copy->transform()->SetPositionAndRotation(old->transform()->position(), old->transform()->rotation());
        copy->SetActive(old->activeSelf());
    }
    // The parent is set after the pose; the true argument keeps the world pose just copied from
    // the old object.
    copy->transform()->SetParent(transform(), true);
    kv_Gun* oldGun = old ? old->GetComponent<kv_Gun>() : nullptr;
    if (auto* gun = copy->GetComponent<kv_Gun>()) {
        // A weapon already set up keeps its wear on the new look.
        if (oldGun && oldGun->GetCurrentDurability() >= 0) {
            gun->Setup(true);
            gun->OverrideDurability(oldGun->GetCurrentDurability());
        }
        kv_GameData* data = kv_GameData::Instance();
        // The type is looked up by the new gun's own GunID; without game data or an entry for it,
        // the manager is left alone.
        if (const kv_GunInfo* info = data ? data->GetWeapon(gun->GunID) : nullptr) UpdateGunManager(gun, info->Type);
    }
    // The old object goes last, because its pose, active flag and durability are read above.
    if (old) engine::Destroy(old);
    current = copy;
}

void SkinComponent::UpdateGunManager(kv_Gun* gun, GunType weaponType) {
    kv_GunManager* manager = WeaponManager.get();
    if (!manager || !gun) return;
    kv_GameData* data = kv_GameData::Instance();
    // Entries are matched by weapon type, not by object, so a gun with another GunID but the same
    // type is replaced too. Empty entries and guns without an info record don't match.
    auto ofKind = [&](const engine::Ref<kv_Gun>& g) {
        const kv_GunInfo* info = g && data ? data->GetWeapon(g->GunID) : nullptr;
        return info && info->Type == weaponType;
    };
    // The slots and the held weapon point at the objects too; an old object left there would be destroyed under them.
    for (auto& g : manager->AllGuns)
        if (ofKind(g)) g = gun;
    for (auto& g : manager->PlayerEquip)
        if (ofKind(g)) g = gun;
    if (ofKind(manager->CurrentGun)) manager->CurrentGun = gun;
}
