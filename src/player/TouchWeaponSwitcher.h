#pragma once
// The HUD's weapon slots: one panel per weapon slot from slot 1, with the weapon's icon and
// a durability bar. A tap switches to the slot's weapon, a long press drops it.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "framework/settings/SettingsRecords.h"

class kv_GameManager;
class kv_GunManager;
class kv_holdButton;

struct WeaponHolder {
    int gunId = 0;
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Image> weaponIcon;
    engine::Ref<kv_holdButton> holdButton;
    engine::Ref<engine::Toggle> toggleButton;
    engine::Ref<engine::Slider> durabalitySlider;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Image> SlotImage;
    std::string selected;   // slot sprite of the current weapon
    std::string unselected; // slot sprite of the others
};

class kv_WeaponSwitcherWidgetScript : public engine::Component {
public:
    ::ColorGradient ColorGradient; // durability colours, by the fraction left
    engine::Ref<kv_GunManager> GunManager;
    engine::Ref<kv_GameManager> Manager;
    int currentWeaponIndex = 1;
    // Holder k-1 shows weapon slot k.
    std::vector<WeaponHolder> weaponHolders;

    kv_WeaponSwitcherWidgetScript();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateLoadout();
    // A tap on slot `id`'s toggle.
    void ChangeWeapon(int id);
    // A slot held past its hold button's threshold: the slot's weapon is dropped.
    void WeaponLongPress(int weaponSlotId);

private:
    void OnWeaponChanged(int) { UpdateLoadout(); }
    void OnLocalPlayerSpawn();
    kv_GunManager* Guns();
};
