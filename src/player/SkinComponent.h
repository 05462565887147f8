#pragma once
// Swaps the character's club, axe and pipe for the skins the player has equipped in the
// inventory, and makes the weapons manager use the new objects wherever it used the old.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/match/InterfaceRef.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/PlayerHooks.h"

class kv_Gun;
class kv_GunManager;

class SkinComponent : public engine::Component {
public:
    engine::Ref<engine::GameObject> AxeGameObject;
    engine::Ref<engine::GameObject> ClubGameObject;
    engine::Ref<engine::GameObject> PipeGameObject;
    engine::Ref<kv_GunManager> WeaponManager;
    InterfaceRef<IEquippedInventory> inventory;

    void OnEnable() override;

    // Each takes the template of the skin's look.
    void ReplaceAxeWithSkin(const std::string& obj);
    void ReplaceClubWithSkin(const std::string& obj);
    void ReplacePipeWithSkin(const std::string& obj);
    void UpdateGunManager(kv_Gun* gun, GunType weaponType);

private:
    void Replace(engine::Ref<engine::GameObject>& current, const std::string& skinTemplate);
};

// The mounting points of the three melee weapons on the character; designer data.
class WeaponTransformComponent : public engine::Component {
public:
    engine::Ref<engine::Transform> Axe;
    engine::Ref<engine::Transform> Club;
    engine::Ref<engine::Transform> Pipe;
};

// The main-menu character's two looks, with the equipped weapon's skin and without one;
// the menu character shows one or the other.
class WithOrWithoutWeaponSkinSwitch : public engine::Component {
public:
    engine::Ref<engine::GameObject> WithWeaponSkin;
    engine::Ref<engine::GameObject> WithoutWeaponSkin;
};
