/*
 * Shows the player's equipped look on the menu's character. Once the inventory is loaded,
 * OnInventoryUpdated swaps the model for the equipped character skin, puts the weapon skins on it
 * and schedules CheckAndEquipLastWeapon, which hides the weapons and shows the kind named in the
 * player preferences. The swap has to come first, because weapon skins are applied to the model
 * held in Soldier. Both classes share that preference: MainMenuSoldier writes it when it equips a
 * weapon kind, and ReplaceCharacterSkinInMainMenu reads it to choose the armed or unarmed look of
 * a new model.
 */
#include "frontend/menu/MainMenuSoldier.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/SkinComponent.h"
#include "services/PlatformServices.h"

namespace {

constexpr const char* kTemplateFolder = "templates/";

// These names are saved in the preferences and compared as literals in CheckAndEquipLastWeapon, so
// changing one here alone would leave a saved weapon unrecognised.
const char* KindName(InventoryItemType type) {
    switch (type) {
    case InventoryItemType::WEAPON_CLUB: return "WEAPON_CLUB";
    case InventoryItemType::WEAPON_AXE: return "WEAPON_AXE";
    case InventoryItemType::WEAPON_PIPE: return "WEAPON_PIPE";
    case InventoryItemType::CHARACTER_SKIN: return "CHARACTER_SKIN";
    case InventoryItemType::DEEPLINK: return "DEEPLINK";
    }
    return "";
}

// A model template exists; an error names it when it does not.
bool ModelLoads(const std::string& path, const char* who) {
    // Only looks up the asset's path and creates nothing, so callers can test a model before they
    // replace anything.
    if (!path.empty() && !engine::Resources::FindAssetPath(kTemplateFolder + path).empty()) return true;
    engine::Debug::LogError(std::string(who) + ": the model '" + path + "' did not load");
    return false;
}

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (engine::GameObject* g = go.get()) g->SetActive(shown);
}

} // namespace

// ---------------------------------------------------------------- menu character

MainMenuSoldier* MainMenuSoldier::Find() { return engine::FindObjectOfType<MainMenuSoldier>(); }

void MainMenuSoldier::Awake() {
    RegisterMethod("CheckAndEquipLastWeapon", std::function<void()>([this] { CheckAndEquipLastWeapon(); }));
}

void MainMenuSoldier::Start() {
    auto* facade = Velqo::Framework::PlatformServices::PlatformServices::Instance();
    if (!inventory && facade) inventory = facade->GetComponent<Inventory>();
    Inventory* items = inventory.get();
    if (!items) return;
    // InventoryLoaded is raised after the first load, so an inventory that is already loaded is
    // shown at once instead of waited for.
    if (items->isLoaded) {
        OnInventoryUpdated();
        return;
    }
    // Kept in a member because OnDestroy hands the same callback to Remove.
    onLoaded_ = Velqo::Framework::Events::Callback<>(this, &MainMenuSoldier::OnInventoryUpdated);
    items->InventoryLoaded.Add(onLoaded_);
    listening_ = true;
}

void MainMenuSoldier::OnDestroy() {
    if (Inventory* items = inventory.get(); items && listening_) items->InventoryLoaded.Remove(onLoaded_);
}

void MainMenuSoldier::OnInventoryUpdated() {
    Inventory* items = inventory.get();
    if (!items) return;
    // With no character skin equipped, the current model stays.
    if (const auto skin = GetCharacterSkinFromEquippedItems(items->EquippedItems)) SwapModel(*skin);
    UpdateWeaponSkins();
    InvokeCheckAndEquipLastWeapon();
}

std::optional<InventoryItem> MainMenuSoldier::GetCharacterSkinFromEquippedItems(const std::vector<InventoryItem>& items) {
    for (const InventoryItem& item : items)
        if (item.ItemType == InventoryItemType::CHARACTER_SKIN) return item;
    return std::nullopt;
}

void MainMenuSoldier::SwapModel(const InventoryItem& characterSkin) {
    ReplaceCharacterSkinInMainMenu swap(characterSkin, Soldier.get());
    // Soldier changes only when the swap worked. The old model has been given up for destruction
    // by then, so Skins() has to start from the new one.
    if (swap.Equip()) Soldier = swap.Soldier();
}

SkinComponent* MainMenuSoldier::Skins() const {
    engine::GameObject* model = Soldier.get();
    return model ? model->GetComponentInChildren<SkinComponent>(true) : nullptr;
}

void MainMenuSoldier::UpdateWeaponSkins() {
    Inventory* items = inventory.get();
    if (!items || !Skins()) return;
    // Loops over a copy, so a change to EquippedItems during the loop cannot invalidate it.
    for (const InventoryItem& item : std::vector<InventoryItem>(items->EquippedItems))
        if (item.ItemType != InventoryItemType::CHARACTER_SKIN) EquipInventoryItem(item);
}

// Runs through the name registered in Awake, after a delay of one frame's length. One inventory
// update can schedule it twice, from the model swap and from OnInventoryUpdated; the second run
// ends in the same state.
void MainMenuSoldier::InvokeCheckAndEquipLastWeapon() { Invoke("CheckAndEquipLastWeapon", engine::Time::deltaTime()); }

void MainMenuSoldier::CheckAndEquipLastWeapon() {
    // Hiding all three first leaves at most one weapon visible. An empty or unknown preference
    // leaves none.
    UnequipCurrentWeapon();
    const std::string last = platform::PlayerPrefs::GetString(LAST_EQUIPPED_ITEM_TYPE_KEY, "");
    if (last == "WEAPON_AXE")
        EquipCurrentlyEquippedAxe();
    else if (last == "WEAPON_CLUB")
        EquipCurrentlyEquippedClub();
    else if (last == "WEAPON_PIPE")
        EquipCurrentlyEquippedPipe();
}

void MainMenuSoldier::UnequipCurrentWeapon() {
    SkinComponent* skins = Skins();
    if (!skins) return;
    SetShown(skins->ClubGameObject, false);
    SetShown(skins->AxeGameObject, false);
    SetShown(skins->PipeGameObject, false);
}

void MainMenuSoldier::EquipCurrentlyEquippedAxe() { EquipWeaponOfKind(InventoryItemType::WEAPON_AXE); }
void MainMenuSoldier::EquipCurrentlyEquippedClub() { EquipWeaponOfKind(InventoryItemType::WEAPON_CLUB); }
void MainMenuSoldier::EquipCurrentlyEquippedPipe() { EquipWeaponOfKind(InventoryItemType::WEAPON_PIPE); }

void MainMenuSoldier::EquipWeaponOfKind(InventoryItemType type) {
    if (SkinComponent* skins = Skins()) {
        // Whatever is not an axe or a club falls to the pipe, so this must be called with weapon
        // kinds only, as the three methods above do.
        const auto& weapon = type == InventoryItemType::WEAPON_AXE    ? skins->AxeGameObject
                             : type == InventoryItemType::WEAPON_CLUB ? skins->ClubGameObject
                                                                      : skins->PipeGameObject;
        SetShown(weapon, true);
    }
    // Stored even when the model has no SkinComponent, so the choice still holds for a later
    // model.
    SetLastEquippedWeaponKey(type);
    SetCharacterSkinToEquippedWeaponState();
}

void MainMenuSoldier::EquipInventoryItem(const InventoryItem& item) {
    if (item.ItemType == InventoryItemType::CHARACTER_SKIN || item.ItemType == InventoryItemType::DEEPLINK) return;
    // Tested before the replace call, so an item whose template is missing leaves the weapon on
    // the model as it was.
    if (!ModelLoads(item.Showcase, "MainMenuSoldier")) return;
    SkinComponent* skins = Skins();
    if (!skins) return;
    switch (item.ItemType) {
    case InventoryItemType::WEAPON_PIPE: skins->ReplacePipeWithSkin(item.Showcase); break;
    case InventoryItemType::WEAPON_AXE: skins->ReplaceAxeWithSkin(item.Showcase); break;
    case InventoryItemType::WEAPON_CLUB: skins->ReplaceClubWithSkin(item.Showcase); break;
    default: break;
    }
}

// Brings back the weapon already on the model without changing its skin. A character skin has no
// weapon of its own, so the remembered kind is shown; a deep link leaves all three hidden and the
// preference unchanged.
void MainMenuSoldier::EquipExistingWeaponOfType(InventoryItemType type) {
    UnequipCurrentWeapon();
    switch (type) {
    case InventoryItemType::WEAPON_CLUB: EquipCurrentlyEquippedClub(); break;
    case InventoryItemType::WEAPON_AXE: EquipCurrentlyEquippedAxe(); break;
    case InventoryItemType::WEAPON_PIPE: EquipCurrentlyEquippedPipe(); break;
    case InventoryItemType::CHARACTER_SKIN: CheckAndEquipLastWeapon(); break;
    case InventoryItemType::DEEPLINK: break;
    }
}

void MainMenuSoldier::SetLastEquippedWeaponKey(InventoryItemType type) {
    platform::PlayerPrefs::SetString(LAST_EQUIPPED_ITEM_TYPE_KEY, KindName(type));
}

void MainMenuSoldier::SetCharacterSkinToEquippedWeaponState() { ReplaceCharacterSkinInMainMenu::ShowWeaponState(Soldier.get(), true); }

// ---------------------------------------------------------------- model swap

ReplaceCharacterSkinInMainMenu::ReplaceCharacterSkinInMainMenu(InventoryItem item, engine::GameObject* model)
    : inventoryItem(std::move(item)), soldier_(model), old_(model) {}

// EquipSkin must succeed first, because it points soldier_ at the new model that the next step
// works on. On false the old model is still in place.
bool ReplaceCharacterSkinInMainMenu::Equip() {
    if (inventoryItem.ItemType != InventoryItemType::CHARACTER_SKIN) return false;
    if (!EquipSkin()) return false;
    UpdateWithOrWithoutWeaponSkin();
    ReEquipWeapon();
    return true;
}

bool ReplaceCharacterSkinInMainMenu::EquipSkin() {
    engine::GameObject* old = old_.get();
    if (!ModelLoads(inventoryItem.Showcase, "ReplaceCharacterSkinInMainMenu")) return false;
    // The new model is created before the old one is removed: its parent, position and rotation
    // come from the old one, and a failed creation leaves the old one standing. Without an old
    // model it goes to the world origin with no parent.
    engine::GameObject* added = AddNewSoldier(old ? old->transform()->parent() : nullptr, old ? old->transform() : nullptr);
    if (!added) return false;
    RemoveCurrentSoldier();
    soldier_ = added;
    return true;
}

engine::GameObject* ReplaceCharacterSkinInMainMenu::AddNewSoldier(engine::Transform* parent, const engine::Transform* old) {
    const glm::vec3 position = old ? old->position() : glm::vec3(0.f);
    // The quaternion is given w first, so this is no rotation.
    const glm::quat rotation = old ? old->rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    engine::GameObject* model = engine::Instantiate(inventoryItem.Showcase, position, rotation, parent);
    if (model) model->SetActive(true);
    return model;
}

void ReplaceCharacterSkinInMainMenu::RemoveCurrentSoldier() {
    if (engine::GameObject* old = old_.get()) engine::Destroy(old);
}

void ReplaceCharacterSkinInMainMenu::UpdateWithOrWithoutWeaponSkin() {
    // Any saved kind counts as armed here; which weapon is shown is settled by the check that
    // ReEquipWeapon schedules.
    const bool holdsWeapon = !platform::PlayerPrefs::GetString(MainMenuSoldier::LAST_EQUIPPED_ITEM_TYPE_KEY, "").empty();
    ShowWeaponState(soldier_.get(), holdsWeapon);
}

void ReplaceCharacterSkinInMainMenu::ReEquipWeapon() {
    // Scheduled and not called directly, because SwapModel stores the new model in Soldier only
    // after Equip returns; a direct call would still work on the old one.
    if (MainMenuSoldier* menu = MainMenuSoldier::Find()) menu->InvokeCheckAndEquipLastWeapon();
}

// Keeps two signs of an armed character in step: which of the two look objects is shown, and the
// animator's "isEquipped" flag. A model may lack either part, and the other is still set.
void ReplaceCharacterSkinInMainMenu::ShowWeaponState(engine::GameObject* model, bool equipped) {
    if (!model) return;
    if (auto* looks = model->GetComponentInChildren<WithOrWithoutWeaponSkinSwitch>(true)) {
        SetShown(looks->WithWeaponSkin, equipped);
        SetShown(looks->WithoutWeaponSkin, !equipped);
    }
    if (auto* animator = model->GetComponentInChildren<engine::Animator>(true)) animator->SetBool("isEquipped", equipped);
}
