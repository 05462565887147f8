// The store and loadout screens' pieces on the shipped templates: coin-pack tags, the item
// popup's preview, the reveal's name colours, and the menu character's model swap and held
// weapon.
#include <gtest/gtest.h>

#include "MenuFixture.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneLoader.h"
#include "engine/animation/Animator.h"
#include "frontend/menu/MainMenuSoldier.h"
#include "frontend/menu/MenuTypes.h"
#include "frontend/menu/ZUIArsenalPopup.h"
#include "frontend/menu/ZUIResourceTile.h"
#include "frontend/menu/ZUISkinRevealPopup.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/PlayerTypes.h"
#include "player/SkinComponent.h"

namespace {

using MenuScreens = menutest::MenuWorld;

// Parse needs just a string, so this runs without the menu world. A rejected value leaves its tag
// at false or 0, and the test passes only if no exception escapes for malformed text.
TEST(CoinPackTagsTest, TagsAndDiscountFromCustomData) {
    struct Case {
        const char* json;
        bool best, hot;
        int discount;
    };
    // Types are strict: the strings "true" and "20" count neither as a flag nor as a number. A
    // discount must be a whole number that is not negative and fits an int, so -5, 12.5 and
    // 99999999999 all give 0 and are not cut or wrapped. Valid JSON that is an array is treated
    // like no data.
    for (const Case& c : {Case{R"({"CO": 500})", false, false, 0}, Case{R"({"BestValue": true, "Discount": 20})", true, false, 20},
                          Case{R"({"HotDeal": true, "BestValue": false})", false, true, 0},
                          Case{R"({"BestValue": "true", "Discount": "20"})", false, false, 0},
                          Case{R"({"Discount": -5})", false, false, 0}, Case{R"({"Discount": 12.5})", false, false, 0},
                          Case{R"({"Discount": 99999999999})", false, false, 0}, Case{"not json", false, false, 0},
                          Case{"[1, 2]", false, false, 0}, Case{"", false, false, 0}}) {
        const CoinPackTags tags = CoinPackTags::Parse(c.json);
        EXPECT_EQ(tags.BestValue, c.best) << c.json;
        EXPECT_EQ(tags.HotDeal, c.hot) << c.json;
        EXPECT_EQ(tags.Discount, c.discount) << c.json;
    }
}

// The same tile is filled three times, as a reused tile would be, so each call must also undo what
// the pack before it switched on.
TEST_F(MenuScreens, AResourceTileShowsItsPackAndTheExtraOffer) {
    auto* tile = Make<ZUIResourceTile>("Tile");
    engine::GameObject* root = tile->gameObject();
    tile->TitleText = Make<engine::Text>("Title", root);
    tile->BtnText = Make<engine::Text>("Price", root);
    tile->CoinImage = Make<engine::Image>("Coin", root);
    // A starting picture distinct from the three references, to show whether a call replaced it.
    tile->CoinImage->sprite = "coin_scene";
    tile->ExtraOfferText = Make<engine::Text>("Offer", root);
    // The "*" in the scene's text marks the place of the number: a discount of 20 gives "20%
    // EXTRA".
    tile->ExtraOfferText->text = "*% EXTRA";
    tile->ExtraOfferCard = engine::Engine::Get().CreateGameObject("Card");
    tile->BestValueTag = engine::Engine::Get().CreateGameObject("Best");
    tile->HotDealTag = engine::Engine::Get().CreateGameObject("Hot");
    tile->CoinImageRefs = {"coins_0", "coins_1", "coins_2"};
    // BestValue is absent from the data and must read as false, while the discount and the hot
    // deal each switch on their own object.
    tile->SetCoinPackText(0, "USD", "0.99", "Pouch of coins", R"({"CO": 500, "Discount": 20, "HotDeal": true})");
    EXPECT_EQ(tile->BtnText->text, "0.99");
    EXPECT_EQ(tile->TitleText->text, "Pouch of coins");
    EXPECT_TRUE(tile->ExtraOfferCard->activeSelf());
    EXPECT_EQ(tile->ExtraOfferText->text, "20% EXTRA");
    EXPECT_TRUE(tile->HotDealTag->activeSelf());
    EXPECT_FALSE(tile->BestValueTag->activeSelf());
    EXPECT_EQ(tile->CoinImage->sprite, "coin_scene") << "pack 0 keeps the scene's picture";
    // No discount in this pack, so the offer card left on by the first one has to go off.
    tile->SetCoinPackText(2, "USD", "4.99", "Chest", R"({"CO": 3000})");
    EXPECT_FALSE(tile->ExtraOfferCard->activeSelf());
    EXPECT_EQ(tile->CoinImage->sprite, "coins_2");
    // There are pictures for indices 0 to 2. Index 7 must not read past the list, and the tile
    // keeps the picture it has.
    tile->SetCoinPackText(7, "USD", "9.99", "Vault", "{}");
    EXPECT_EQ(tile->CoinImage->sprite, "coins_2") << "an index without a picture keeps the last";
}

// Three items go through one popup: a character, a weapon that replaces it, and one whose model
// cannot load. The popup must give up a shown model only when the next one exists.
TEST_F(MenuScreens, ThePreviewFacesCharactersWithAnExactHalfTurnAndKeepsItsModelWhenANewOneFails) {
    auto* popup = Make<ZUIArsenalPopup>("Popup");
    popup->WeaponPreview_Container = engine::Engine::Get().CreateGameObject("Container");
    ArsenalItem raider;
    raider.Name = "ZAR-N Raider";
    raider.ItemType = InventoryItemType::CHARACTER_SKIN;
    raider.Showcase = "Arsenal/Showcase_Raider";
    popup->SetupPopup(raider);
    engine::GameObject* model = popup->ModelAsset.get();
    ASSERT_NE(model, nullptr);
    // The reference outlives the object it points to and turns false once that object is gone,
    // which a raw pointer could not tell.
    const engine::Ref<engine::GameObject> first(model);
    const glm::quat turned = model->transform()->localRotation;
    // The comparison is exact on purpose. A half turn worked out from a float angle leaves a tiny
    // remainder in w, because the cosine of a rounded 90 degrees is not quite 0, so the rotation
    // has to be given by its components.
    EXPECT_EQ(turned, glm::quat(0.f, 0.f, 1.f, 0.f)) << "w 0, x 0, y 1, z 0";
    EXPECT_FLOAT_EQ(glm::length(turned), 1.f);
    EXPECT_EQ(glm::vec3(model->transform()->localPosition), ZUIArsenalPopup::kCharacterPosition);
    EXPECT_EQ(model->transform()->parent(), popup->WeaponPreview_Container->transform());
    // A drag first takes the model away from its pose, otherwise the reset below would have
    // nothing to undo.
    popup->RotateOnDrag({30.f, 5.f});
    EXPECT_NE(glm::quat(model->transform()->localRotation), turned);
    popup->ResetRotation();
    EXPECT_EQ(glm::quat(model->transform()->localRotation), turned) << "back to the pose first shown";

    ArsenalItem pipe;
    pipe.ItemType = InventoryItemType::WEAPON_PIPE;
    pipe.Showcase = "Arsenal/Showcase_PipeFire";
    popup->SetupPopup(pipe);
    // Destruction is deferred, so a frame has to pass before the reference to the old model reads
    // as empty.
    Frames(1);
    EXPECT_FALSE(first) << "the character model gave way to the pipe's";
    ASSERT_NE(popup->ModelAsset.get(), nullptr);
    EXPECT_EQ(glm::vec3(popup->ModelAsset->transform()->localScale), glm::vec3(0.8f));

    engine::GameObject* shown = popup->ModelAsset.get();
    ArsenalItem broken;
    broken.Showcase = "Arsenal/NoSuchModel";
    popup->SetupPopup(broken);
    // The frame gives a wrongly requested destruction time to happen, so the pointer check that
    // follows speaks for a model that is still in place.
    Frames(1);
    EXPECT_EQ(popup->ModelAsset.get(), shown) << "the shown model stays";
    EXPECT_TRUE(engine::Debug::CapturedContains("ZUIArsenalPopup: the preview model 'Arsenal/NoSuchModel' did not load"));
}

// The three values stand or fall together: one unknown value hides the stats, even when the other
// two could be shown.
TEST_F(MenuScreens, StatsShowOnlyWhenAllThreeAreKnown) {
    auto* popup = Make<ZUIArsenalPopup>("Popup");
    std::vector<engine::Text*> texts;
    // The loop runs over the addresses of the popup's fields, so the assignment inside fills the
    // popup's own references and not copies.
    for (auto* ref : {&popup->DamageText, &popup->DamageValue, &popup->DurabilityText, &popup->DurabilityValue, &popup->LevelText,
                      &popup->LevelValue}) {
        engine::Text* t = Make<engine::Text>("Stat", popup->gameObject());
        *ref = t;
        texts.push_back(t);
    }
    // The first text, the damage label, stands for the whole group.
    auto shown = [&] { return texts.front()->gameObject()->activeSelf(); };
    // The fields are level, damage and durability in that order, as the three values below show.
    // 22.5 keeps its fraction and 33 has no decimal point.
    popup->SetupStats(InventoryItemStats{2, 33.f, 22.5f});
    EXPECT_TRUE(shown());
    EXPECT_EQ(popup->DamageValue->text, "33");
    EXPECT_EQ(popup->DurabilityValue->text, "22.5");
    EXPECT_EQ(popup->LevelValue->text, "2");
    // A level of -1 means it is not known; damage and durability are still valid here.
    popup->SetupStats(InventoryItemStats{-1, 33.f, 22.f});
    EXPECT_FALSE(shown());
    popup->SetupStats(std::nullopt);
    EXPECT_FALSE(shown());
}

TEST_F(MenuScreens, TheRevealColoursTheNameByTheFirstLineItNames) {
    auto* reveal = Make<ZUISkinRevealPopup>("Reveal");
    reveal->SkinNameText = Make<engine::Text>("Name", reveal->gameObject());
    reveal->TMPSkinNameText = Make<engine::Text>("Name2", reveal->gameObject());
    reveal->ShadowImage = Make<engine::Image>("Shadow", reveal->gameObject());
    // Three pure colours, so a wrong branch cannot pass for the right one.
    reveal->Vovidu = engine::Color{1, 0, 0, 1};
    reveal->Dozi = engine::Color{0, 1, 0, 1};
    reveal->Vuviv = engine::Color{0, 0, 1, 1};
    // Checked before a name is set: the message is logged while the popup is being made and wired,
    // not by the colouring.
    EXPECT_TRUE(engine::Debug::CapturedContains("NO BCM FOund"));
    struct Case {
        const char* name;
        engine::Color colour;
    };
    // "VOVIDU" is tested before "DOZI" and "VUVIV", whatever the order in the name.
    for (const Case& c : {Case{"DOZI VOVIDU Axe", reveal->Vovidu}, Case{"VUVIV DOZI Club", reveal->Dozi}, Case{"VUVIV Pipe", reveal->Vuviv},
                          Case{"dozi club", reveal->Vuviv}}) {
        // The match is case-sensitive. "dozi club" matches none of the upper-case words and falls
        // through to the Vuviv colour, which is also the one for names that match nothing.
        reveal->SetNameTextColor(c.name);
        EXPECT_EQ(reveal->SkinNameText->color, c.colour) << c.name;
        EXPECT_EQ(reveal->TMPSkinNameText->color, c.colour) << c.name;
        EXPECT_EQ(reveal->ShadowImage->color, c.colour) << c.name;
    }
}

// The cases run from failure to success on the same old model, because the successful swap marks
// it for destruction. A failed or refused swap must leave the menu with a character to show.
TEST_F(MenuScreens, ACharacterSkinSwapMakesTheNewModelFirstAndKeepsTheOldOneWhenItFails) {
    engine::GameObject* stage = engine::Engine::Get().CreateGameObject("Stage");
    // The stage is off the origin, so that world and local positions differ. The old model at
    // world (3, 0, 4) has local (2, 0, 2); a swap that used the world position as a local one
    // would put the new model at (4, 0, 6).
    stage->transform()->SetPosition({1.f, 0.f, 2.f});
    engine::GameObject* old = engine::Instantiate("MenuCharacter_Default", stage->transform());
    ASSERT_NE(old, nullptr);
    old->transform()->SetPosition({3.f, 0.f, 4.f});
    old->transform()->SetRotation(engine::AngleAxis(30.f, {0.f, 1.f, 0.f}));
    // Position and heading are copied before any swap, so the comparison at the end does not
    // depend on the old model.
    const glm::vec3 at = old->transform()->position();
    const glm::quat heading = old->transform()->rotation();

    InventoryItem missing;
    missing.ItemType = InventoryItemType::CHARACTER_SKIN;
    missing.Showcase = "Arsenal/NoSuchCharacter";
    ReplaceCharacterSkinInMainMenu failed(missing, old);
    EXPECT_FALSE(failed.Equip());
    // After a failure Soldier() still gives the model passed in, so a caller can take its result
    // without checking which case occurred.
    EXPECT_EQ(failed.Soldier(), old);
    EXPECT_FALSE(old->IsPendingDestroy()) << "the old model stays";
    EXPECT_TRUE(engine::Debug::CapturedContains("ReplaceCharacterSkinInMainMenu: the model 'Arsenal/NoSuchCharacter' did not load"));

    InventoryItem weapon;
    weapon.ItemType = InventoryItemType::WEAPON_AXE;
    weapon.Showcase = "Arsenal/Showcase_AxeFire";
    // The showcase names a weapon model, but the item type alone is enough to refuse the swap.
    EXPECT_FALSE(ReplaceCharacterSkinInMainMenu(weapon, old).Equip()) << "only character skins swap the model";

    InventoryItem raider;
    raider.ItemType = InventoryItemType::CHARACTER_SKIN;
    raider.Showcase = "Arsenal/Showcase_Raider";
    ReplaceCharacterSkinInMainMenu swap(raider, old);
    ASSERT_TRUE(swap.Equip());
    engine::GameObject* added = swap.Soldier();
    ASSERT_NE(added, old);
    // Marked but not yet removed, since no frame has run. The new model therefore exists before
    // the old one leaves.
    EXPECT_TRUE(old->IsPendingDestroy());
    EXPECT_EQ(added->transform()->parent(), stage->transform());
    EXPECT_LT(glm::distance(added->transform()->position(), at), 1e-4f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared: close to 1 means the same heading, whichever sign came out.
    EXPECT_GT(std::abs(glm::dot(added->transform()->rotation(), heading)), 1.f - 1e-5f);
    // No weapon kind stored: the look without a weapon.
    auto* looks = added->GetComponent<WithOrWithoutWeaponSkinSwitch>();
    // The fixture opens the preferences in a fresh directory, so no weapon kind from an earlier
    // run can be found here.
    EXPECT_FALSE(looks->WithWeaponSkin->activeSelf());
    EXPECT_TRUE(looks->WithoutWeaponSkin->activeSelf());
    EXPECT_FALSE(added->GetComponent<engine::Animator>()->GetBool("isEquipped"));
}

// The steps build on each other: the kind stored by the first call is what the character-skin
// category reads later, so changing their order changes what is expected.
TEST_F(MenuScreens, TheMenuCharacterHoldsTheWeaponKindLastShown) {
    auto* menu = Make<MainMenuSoldier>("MainMenuCharacter");
    menu->Soldier = engine::Instantiate("MenuCharacter_Default", menu->transform());
    // The checks below go through Skins() without testing it again, so the test ends here if it is
    // null.
    ASSERT_NE(menu->Skins(), nullptr);
    Frames(1);
    menu->EquipExistingWeaponOfType(InventoryItemType::WEAPON_AXE);
    // The kind is stored as the enumerator's name in text, not as a number.
    EXPECT_EQ(platform::PlayerPrefs::GetString("LastEquippedItemType"), "WEAPON_AXE");
    EXPECT_TRUE(menu->Skins()->AxeGameObject->activeSelf());
    EXPECT_FALSE(menu->Skins()->ClubGameObject->activeSelf());
    EXPECT_TRUE(menu->Soldier->GetComponent<engine::Animator>()->GetBool("isEquipped"));
    EXPECT_TRUE(menu->Soldier->GetComponent<WithOrWithoutWeaponSkinSwitch>()->WithWeaponSkin->activeSelf());
    // The character-skin category shows the stored kind again.
    menu->UnequipCurrentWeapon();
    // Unequipping empties the hands but must leave the stored kind alone, or this call would have
    // no axe to bring back.
    menu->EquipExistingWeaponOfType(InventoryItemType::CHARACTER_SKIN);
    EXPECT_TRUE(menu->Skins()->AxeGameObject->activeSelf());
    // A deep link leaves the character empty-handed.
    menu->EquipExistingWeaponOfType(InventoryItemType::DEEPLINK);
    EXPECT_FALSE(menu->Skins()->AxeGameObject->activeSelf());

    InventoryItem club;
    club.ItemType = InventoryItemType::WEAPON_CLUB;
    club.Showcase = "Arsenal/Showcase_ClubTiger";
    menu->EquipInventoryItem(club);
    // The "(Clone)" suffix shows that ClubGameObject now refers to a new instance of the item's
    // showcase, in place of the club the model came with.
    EXPECT_EQ(menu->Skins()->ClubGameObject->name, "Arsenal/Showcase_ClubTiger(Clone)");
    // The pointer is kept for comparison: after the failed load it must be the very same object,
    // not a new one with an equal name.
    engine::GameObject* skinned = menu->Skins()->ClubGameObject.get();
    club.Showcase = "Arsenal/NoSuchClub";
    menu->EquipInventoryItem(club);
    EXPECT_EQ(menu->Skins()->ClubGameObject.get(), skinned) << "a model that does not load leaves the club as it was";
    EXPECT_TRUE(engine::Debug::CapturedContains("MainMenuSoldier: the model 'Arsenal/NoSuchClub' did not load"));
}

} // namespace
