// Weapon skins: an equipped skin replaces the character's weapon object of its kind, and the
// weapons manager uses the new object everywhere. Also the small weapon pieces: the trail
// and the pick-up's name label.
#include <gtest/gtest.h>

#include "PlayerLevel.h"
#include "combat/HitTrail.h"
#include "combat/WeaponVariant.h"
#include "engine/ui/Graphic.h"
#include "player/WeaponPickupWorldUI.h"
#include "player/SkinComponent.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"

namespace playertest {
namespace {

using Velqo::Framework::Combat::eWeaponVariant;
using Velqo::Framework::Combat::WeaponVariant;

class TestInventory : public engine::Component, public IEquippedInventory {
public:
    std::vector<EquippedItem> items;
    std::vector<EquippedItem> GetEquippedItems() const override { return items; }
};

class Skins : public PlayerLevel {
protected:
    void SpawnWith(std::vector<EquippedItem> items) {
        // The callback puts the inventory on the level's stand before the player spawns, so the
        // skins are there when SkinComponent looks for them. Adding it after Spawn would come too
        // late for that.
        Spawn("", [items](PlayerLevel& level) { level.stand->AddComponent<TestInventory>()->items = items; });
        skins = player->GetComponent<SkinComponent>();
        // A failed assertion leaves this helper but not the test that called it, so the test would
        // go on with a null skins pointer.
        ASSERT_NE(skins, nullptr);
    }
    static eWeaponVariant Look(const kv_Gun* gun) {
        // A missing gun and a gun without a variant both give NONE, so a comparison fails cleanly
        // where a null pointer would crash.
        const auto* variant = gun ? gun->GetComponent<WeaponVariant>() : nullptr;
        return variant ? variant->_WeaponVariant : eWeaponVariant::NONE;
    }
    kv_Gun* Held() const { return guns->GetCurrentWeapon(); }
    SkinComponent* skins = nullptr;
};

const EquippedItem kFireAxe{InventoryItemType::WEAPON_AXE, "PlayerWeaponSkin_AxeFire"};

TEST_F(Skins, AnEquippedAxeSkinReplacesTheAxeEverywhere) {
    // The second item is not a weapon and names no real template. It has to be passed over without
    // disturbing the axe.
    SpawnWith({kFireAxe, {InventoryItemType::CHARACTER_SKIN, "NotAWeapon"}});
    ASSERT_TRUE(skins->AxeGameObject);
    EXPECT_EQ(skins->AxeGameObject->name, "PlayerWeaponSkin_AxeFire(Clone)");
    EXPECT_EQ(skins->AxeGameObject->transform()->parent(), player->transform());
    // The new axe hangs directly under the player, not under Model/Weapons, so the old path finds
    // something only if the old object was left behind.
    EXPECT_EQ(player->transform()->Find("Model/Weapons/Axe"), nullptr) << "the old axe is gone";
    int axes = 0;
    // The list may hold empty entries, hence the null check. Exactly one axe must be found: two
    // would mean the old one is still listed, none that the new one was not registered.
    for (const auto& gun : guns->AllGuns)
        if (gun && gun->GunID == Axe) {
            ++axes;
            EXPECT_EQ(gun->gameObject(), skins->AxeGameObject.get());
        }
    EXPECT_EQ(axes, 1);
    EXPECT_EQ(skins->ClubGameObject->name, "Club") << "only the equipped kinds change";

    Take(Axe, 6);
    EXPECT_EQ(Look(Held()), eWeaponVariant::Axe_Fire);
    EXPECT_EQ(Held()->GetCurrentDurability(), 6);
    EXPECT_TRUE(Held()->gameObject()->activeSelf());
}

TEST_F(Skins, ASkinPutOnAHeldWeaponKeepsItsWear) {
    SpawnWith({});
    Take(Axe, 6);
    ASSERT_EQ(Look(Held()), eWeaponVariant::Axe_Normal);
    // Leaves 6 - 2 = 4. The new object must take over this worn value and not the 6 it was picked
    // up with, or putting on a skin would repair the weapon.
    guns->ReduceDurabilityOfCurrentGun(2);
    skins->ReplaceAxeWithSkin(kFireAxe.EquipGameObject);
    // The swap gets two frames to finish, as the old object has to go and the new one be drawn
    // before the hands are looked at.
    Frames(2);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Look(Held()), eWeaponVariant::Axe_Fire);
    EXPECT_EQ(Held()->GetCurrentDurability(), 4);
    // The slot and the held weapon must be the same object. If the slot still pointed to the
    // replaced axe, switching weapons would reach for a destroyed one.
    EXPECT_EQ(guns->PlayerEquip[1].get(), Held());
    EXPECT_TRUE(Held()->gameObject()->activeSelf());
}

TEST_F(Skins, WithoutAnInventoryNothingChanges) {
    Spawn();
    // The fixture's own skins pointer is filled by SpawnWith, which this test does not use, so the
    // component is fetched here.
    auto* skin = player->GetComponent<SkinComponent>();
    EXPECT_EQ(skin->AxeGameObject->name, "Axe");
    EXPECT_EQ(guns->GetGunOnListById(Axe)->gameObject(), skin->AxeGameObject.get());
}

TEST_F(Skins, AWeaponsTrailShowsOnlyWhileTheHitTrailSaysSo) {
    Spawn();
    engine::GameObject* trail = guns->GetGunOnListById(Club)->transform()->Find("Trail")->gameObject();
    EXPECT_FALSE(trail->activeSelf()) << "hidden when the weapon is enabled";
    Take(Club);
    // Taking the club enables its object, and that must not bring up the trail. It waits for the
    // event below.
    EXPECT_FALSE(trail->activeSelf());
    Velqo::Framework::Combat::HitTrail::OnWeaponTrailEnable().Invoke();
    EXPECT_TRUE(trail->activeSelf());
    Velqo::Framework::Combat::HitTrail::OnWeaponTrailDisable().Invoke();
    EXPECT_FALSE(trail->activeSelf());
}

TEST_F(Skins, APickUpsLabelNamesTheWeaponAndKeepsAboveItFacingAwayFromTheCamera) {
    Spawn(R"({"template": "WeaponPickup_Club", "name": "PlacedClub", "transform": {"position": [4, 0.2, 4]},
              "components": [{"type": "kv_GunPickUp", "AutoDestroy": false}],
              "children": [{"name": "Label", "transform": {"position": [0, 0.8, 0]},
                            "components": [{"type": "Text"},
                                           {"type": "WeaponPickupWorldUI", "weaponNameText": {"ref": "PlacedClub/Label"}}]}]},
             {"name": "Camera", "transform": {"position": [4, 2, -6]}, "components": [{"type": "CameraBrain"}]})");
    auto* label = engine::FindObjectOfType<WeaponPickupWorldUI>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->weaponNameText->text, "Club");
    // The offset comes from the label's authored height of 0.8 above the pick-up, so moving the
    // label in the level data changes the height it keeps.
    EXPECT_FLOAT_EQ(label->_yOffset, 0.8f);
    Frames(60); // the pick-up has settled on the floor
    const glm::vec3 pickUp = label->transform()->parent()->position();
    EXPECT_NEAR(label->transform()->position().y, pickUp.y + 0.8f, 1e-4f);
    // The camera position repeats the one in the level text above, so both must be changed
    // together. A dot product of 1 means that the label's forward runs exactly along the line from
    // the camera to the label.
    const glm::vec3 away = glm::normalize(label->transform()->position() - glm::vec3(4.f, 2.f, -6.f));
    EXPECT_NEAR(glm::dot(label->transform()->forward(), away), 1.f, 1e-4f);
}

} // namespace
} // namespace playertest
