/*
 * Redraws the HUD's weapon slots from the local player's gun manager and sends taps and long
 * presses back to it. Weapon, durability and spawn events, the two delayed calls and the input
 * handlers end in UpdateLoadout, which blanks the holders and then refills them, so no handler has
 * to patch a single slot. Guns finds the manager on demand and keeps it until the next spawn.
 */
#include "player/TouchWeaponSwitcher.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "player/TouchButtons.h"
#include "player/kv_GunManager.h"
#include "player/kv_TouchHelper.h"

// OnEnable's delayed calls find UpdateLoadout by this string, so the two spellings must match.
kv_WeaponSwitcherWidgetScript::kv_WeaponSwitcherWidgetScript() {
    RegisterMethod("UpdateLoadout", [this] { UpdateLoadout(); });
    RegisterMethod("ChangeWeapon", [this](const engine::MethodArgs& a) { ChangeWeapon(engine::MethodArg<int>(a, 0)); });
    RegisterMethod("WeaponLongPress",
                   [this](const engine::MethodArgs& a) { WeaponLongPress(engine::MethodArg<int>(a, 0)); });
}

void kv_WeaponSwitcherWidgetScript::Start() { UpdateLoadout(); }

void kv_WeaponSwitcherWidgetScript::OnEnable() {
    kv_EventHandler::OnChangeWeapon.Add({this, &kv_WeaponSwitcherWidgetScript::OnWeaponChanged});
    kv_EventHandler::OnWeaponDurabilityUpdated.Add({this, &kv_WeaponSwitcherWidgetScript::UpdateLoadout});
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &kv_WeaponSwitcherWidgetScript::OnLocalPlayerSpawn});
    // The character may still be setting its slots up when the HUD comes on.
    Invoke("UpdateLoadout", 0.1f);
    Invoke("UpdateLoadout", 1.f);
}

void kv_WeaponSwitcherWidgetScript::OnDisable() {
    kv_EventHandler::OnChangeWeapon.Remove({this, &kv_WeaponSwitcherWidgetScript::OnWeaponChanged});
    kv_EventHandler::OnWeaponDurabilityUpdated.Remove({this, &kv_WeaponSwitcherWidgetScript::UpdateLoadout});
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &kv_WeaponSwitcherWidgetScript::OnLocalPlayerSpawn});
}

void kv_WeaponSwitcherWidgetScript::OnLocalPlayerSpawn() {
    // Guns searches only while this reference is empty, so keeping it would leave the slots tied
    // to the previous character's manager.
    GunManager.reset(); // a new character
    UpdateLoadout();
}

kv_GunManager* kv_WeaponSwitcherWidgetScript::Guns() {
    if (!GunManager) {
        if (!Manager) Manager = engine::Ref<kv_GameManager>(kv_GameManager::Instance());
        GunManager = engine::Ref<kv_GunManager>(kv_TouchHelper::LocalGunManager());
    }
    return GunManager.get();
}

void kv_WeaponSwitcherWidgetScript::UpdateLoadout() {
    kv_GunManager* guns = Guns();
    if (!guns) return;
    // Blanking comes first, so a holder whose slot is now empty stays hidden when the fill loop
    // skips it.
    for (WeaponHolder& h : weaponHolders) {
        if (h.panel) h.panel->SetActive(false);
        if (h.holdButton) h.holdButton->interactable = false;
        if (h.toggleButton) h.toggleButton->interactable = false;
        if (h.SlotImage) h.SlotImage->sprite = h.unselected;
    }
    const int slots = static_cast<int>(guns->PlayerEquip.size());
    // With slot 0 alone there is nothing to mark as current, and -1 fails the range check at the
    // end.
    currentWeaponIndex = slots < 2 ? -1 : guns->GetCurrentWeaponIndex();
    const kv_GameData* data = kv_GameData::Instance();
    // Slot 0 has no holder. With four equipped entries and three holders, k runs from 1 to 3 and
    // fills holders 0 to 2; extra slots or extra holders are left out.
    for (int k = 1; k < slots && k - 1 < static_cast<int>(weaponHolders.size()); ++k) {
        const kv_Gun* gun = guns->PlayerEquip[k].get();
        if (!gun) continue;
        WeaponHolder& h = weaponHolders[k - 1];
        if (h.panel) h.panel->SetActive(true);
        if (h.holdButton) h.holdButton->interactable = true;
        if (h.toggleButton) h.toggleButton->interactable = true;
        h.gunId = gun->GunID;
        const kv_GunInfo* info = data ? data->GetWeapon(gun->GunID) : nullptr;
        if (h.weaponIcon && info) h.weaponIcon->sprite = info->GunIcon;
        const float maximum = info ? static_cast<float>(info->Durability) : 0.f;
        const float value = static_cast<float>(guns->GetCurrentDurabilityOfWeapon(k));
        if (h.durabalitySlider) {
            h.durabalitySlider->maxValue = maximum;
            h.durabalitySlider->SetValueWithoutNotify(value);
        }
        // The colour goes by the fraction left: 30 of 40 hits evaluates at 0.75. A weapon without
        // a definition has a maximum of 0 and takes the colour at 0 instead of dividing by it.
        if (h.fillImage) h.fillImage->color = ColorGradient.Evaluate(maximum > 0.f ? value / maximum : 0.f);
    }
    if (currentWeaponIndex > 0 && currentWeaponIndex - 1 < static_cast<int>(weaponHolders.size())) {
        WeaponHolder& h = weaponHolders[currentWeaponIndex - 1];
        if (h.toggleButton) h.toggleButton->SetIsOnWithoutNotify(true);
        if (h.SlotImage) h.SlotImage->sprite = h.selected;
    }
}

// A tap on the slot already in use changes nothing. The index is set ahead of the manager call,
// and the redraw then replaces it with the index the manager reports.
void kv_WeaponSwitcherWidgetScript::ChangeWeapon(int id) {
    if (id == currentWeaponIndex) return;
    currentWeaponIndex = id;
    if (kv_GunManager* guns = Guns()) guns->ChangeCurrentWeaponTo(id);
    UpdateLoadout();
}

void kv_WeaponSwitcherWidgetScript::WeaponLongPress(int weaponSlotId) {
    kv_GunManager* guns = Guns();
    if (!guns) return;
    // Slot 0, slots past the end and empty slots drop nothing, but the redraw below still runs.
    if (weaponSlotId >= 1 && weaponSlotId < static_cast<int>(guns->PlayerEquip.size()))
        if (const kv_Gun* gun = guns->PlayerEquip[weaponSlotId].get())
            guns->ThrowEquipedGunWithId(gun->GunID, true, weaponSlotId);
    UpdateLoadout();
}
