// The shipped menu's arsenal, currency bar and loadout, driven through the UI driver on
// the real services, catalogue and embedded back end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "MenuTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/menu/MainMenuAdsUIHandler.h"
#include "frontend/menu/MainMenuSoldier.h"
#include "frontend/menu/ZUIArsenalPopup.h"
#include "frontend/menu/ZUIArsenalTab.h"
#include "frontend/menu/ZUICurrency.h"
#include "frontend/store/Arsenal.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/SkinComponent.h"
#include "services/PlatformServices.h"

namespace {

namespace ps = Velqo::Framework::PlatformServices;

// Opens the menu, waits for balances, tiles and prices to arrive from the services, then buys and
// equips through the same buttons a player presses. Results are read from the labels as well as
// from the Arsenal, Inventory and stored user data, so the display and the state behind it are
// both checked. Purchases and balances arrive some frames after a press, hence the StepUntil calls
// before many of the reads. The expected amounts build on a starting balance of 500 coins and 5
// diamonds.
const std::string kHome = "MenuCanvas/room list";
const std::string kTabs = kHome + "/MenuTabs/";
const std::string kArsenal = kHome + "/MenuPages/ArsenalPage/";
// These prefixes end in a slash so a child's name can be added, and the tests pass the same string
// to Shown for the popup itself.
const std::string kPopup = kArsenal + "ArsenalPopup/";
const std::string kReveal = kArsenal + "SkinRevealPopup/";
const std::string kPurchase = kHome + "/MenuPages/PurchasePopup/";
const std::string kLoadout = kHome + "/MenuPages/LoadoutPage/";

// Catalogue ids of the seed data.
constexpr int kTigerClub = 101, kFirePipe = 103, kRaider = 104, kPartner = 105;

class MenuStore : public menutest::MenuFixture {
protected:
    void Click(const std::string& path) {
        // A control may not take a press at once, so this waits up to 2 seconds for CanClick and
        // reports the driver's reason if that never comes.
        ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(ui.CanClick(path)); }, 2.f)) << ui.CanClick(path).reason;
        const engine::UiResult r = ui.Click(path);
        ASSERT_TRUE(r) << r.reason;
        Frames(1);
    }
    // Opens the arsenal and waits for its tiles and the sale prices.
    void OpenArsenal() {
        ASSERT_TRUE(OpenMenu());
        Click(kTabs + "Arsenal");
        // The order of the conditions matters: the tab may not be found yet, so Tab() is tested
        // before its tiles are read. Without the sale flag a test could read the pipe's 800 before
        // it turns into 600.
        ASSERT_TRUE(StepUntil([&] { return Tab() && !Tab()->Tiles().empty() && Store()->IsSalePriceApplied; }));
        Frames(1);
    }
    ZUIArsenalTab* Tab() const { return ui.Get<ZUIArsenalTab>(kArsenal + "ArsenalTab"); }
    Arsenal* Store() const { return engine::FindObjectOfType<Arsenal>(true); }
    Inventory* Owned() const { return engine::FindObjectOfType<Inventory>(true); }
    ZUICurrency* Bar() const { return ui.Get<ZUICurrency>(kHome + "/CurrencyBar"); }
    // Gives "ArsenalTile 101/" for the club. The partner's item sits under the name DeeplinkTile,
    // so this path does not reach it.
    std::string Tile(int id) const { return kArsenal + "ArsenalContainer/ArsenalTile " + std::to_string(id) + "/"; }
    // This is the label's text and not the service's number, so a wait on it also proves that the
    // bar was redrawn.
    std::string Coins() const { return ui.ReadText(kHome + "/CurrencyBar/Coins"); }
    std::string Diamonds() const { return ui.ReadText(kHome + "/CurrencyBar/Diamonds"); }
    // Ownership is read from the shop's list, which is separate from the Inventory. An id missing
    // from the list counts as not owned.
    bool Owns(int id) const {
        for (const ArsenalItem& item : Store()->ArsenalItems)
            if (item.ItemId == id) return item.IsPurchased;
        return false;
    }
    // Presses the buttons and returns without waiting for the purchase. Callers wait on Owns or
    // look for the shortfall popup, as the outcome requires.
    void Buy(int id, bool withDiamonds) {
        Click(Tile(id) + "TileBtn");
        ASSERT_TRUE(Shown(kPopup));
        Click(kPopup + (withDiamonds ? "DiamondCurrencyGO/DiamondBuyBtn" : "CoinCurrencyGO/CoinBuyBtn"));
        EXPECT_FALSE(Shown(kPopup)) << "the item popup closes with the press";
    }
    int Events(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The total includes events sent before
        // the call, so a test compares it with an earlier count.
        for (const auto& e : platform::analytics::AnalyticsClient::Get().events) n += e.name == name;
        return n;
    }
};

TEST_F(MenuStore, TheCurrencyBarShowsTheBackEndsBalances) {
    ASSERT_TRUE(OpenMenu());
    // The balances come from the back end after the menu opens, so the bar's numbers are read once
    // the coin label has caught up.
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; })) << Coins();
    EXPECT_EQ(Diamonds(), "5");
    EXPECT_EQ(Bar()->GetCoinAmount(), 500);
    EXPECT_EQ(Bar()->GetDiamondAmount(), 5);
}

TEST_F(MenuStore, TilesShowPricesSalePricesStruckThroughAndOwnedState) {
    OpenArsenal();
    // One tile per shop item: the partner's as a deep-link tile.
    EXPECT_NE(ui.Find(kArsenal + "ArsenalContainer/DeeplinkTile " + std::to_string(kPartner)), nullptr);
    EXPECT_EQ(ui.ReadText(Tile(kTigerClub) + "TileName"), "Tiger Club");
    EXPECT_EQ(ui.ReadText(Tile(kTigerClub) + "ClassName"), "CLUB");
    // The gold card carries the coin price and the silver card the diamond price, whatever the
    // labels' names suggest: the popup shows the same 400 as coins.
    EXPECT_EQ(ui.ReadText(Tile(kTigerClub) + "GoldCard/TileHardCurrency"), "400");
    EXPECT_EQ(ui.ReadText(Tile(kTigerClub) + "SilverCard/TileSoftCurrency"), "4");
    EXPECT_FALSE(Shown(Tile(kTigerClub) + "GoldCard/TMPSlashedCurrency")) << "not on sale";
    EXPECT_EQ(ui.Get<engine::Image>(Tile(kTigerClub) + "TileImage")->sprite, "Arsenal/Thumb_ClubTiger");
    // The pipe is in the sale store: its sale price, with the coin price struck through.
    EXPECT_EQ(ui.ReadText(Tile(kFirePipe) + "GoldCard/TileHardCurrency"), "600");
    EXPECT_TRUE(Shown(Tile(kFirePipe) + "GoldCard/TMPSlashedCurrency"));
    EXPECT_EQ(ui.ReadText(Tile(kFirePipe) + "GoldCard/TMPSlashedCurrency"), "800");
    // A character skin shows its picture on the skin image.
    EXPECT_EQ(ui.ReadText(Tile(kRaider) + "ClassName"), "ZAR-N");
    // The two images exclude each other: a skin shown on SkinImage must leave TileImage hidden,
    // while the club above uses TileImage.
    EXPECT_TRUE(Shown(Tile(kRaider) + "SkinImage"));
    EXPECT_FALSE(Shown(Tile(kRaider) + "TileImage"));
    for (int id : {kTigerClub, kFirePipe, kRaider}) {
        EXPECT_TRUE(Shown(Tile(id) + "GoldCard")) << id;
        EXPECT_TRUE(Shown(Tile(id) + "SilverCard")) << id;
        EXPECT_FALSE(Shown(Tile(id) + "OwnedCard")) << id;
    }

    // A catalogue that arrives after the tab started replaces the tiles.
    auto store = Store()->storeService;
    ASSERT_NE(store, nullptr);
    // The reference matters: the item is erased from the service's own list, so the reload below
    // reads a catalogue without the club. A copy would leave the catalogue unchanged.
    auto& items = store->GetStoreItems();
    std::erase_if(items, [](const ps::StoreItem& i) { return i.ItemId == kTigerClub; });
    Store()->LoadArsenalItems();
    Frames(2);
    // The club's tile must go as well as the pipe's stay, which shows that old tiles are removed
    // and not just added to.
    EXPECT_FALSE(Shown(Tile(kTigerClub)));
    EXPECT_TRUE(Shown(Tile(kFirePipe)));
    // The new catalogue's sale pass runs again, and the tiles show its prices.
    ASSERT_TRUE(StepUntil([&] { return Store()->IsSalePriceApplied; }));
    Frames(1);
    EXPECT_EQ(ui.ReadText(Tile(kFirePipe) + "GoldCard/TileHardCurrency"), "600");
    EXPECT_TRUE(Shown(Tile(kFirePipe) + "GoldCard/TMPSlashedCurrency"));
}

TEST_F(MenuStore, APurchaseGoesFromTileToPopupToRevealAndTheBalancesFollow) {
    OpenArsenal();
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    // Counted before the press so that the check is for one more event, whatever was sent while
    // the menu opened.
    const int clicks = Events("c_store_item_click");
    Click(Tile(kTigerClub) + "TileBtn");
    EXPECT_EQ(Events("c_store_item_click"), clicks + 1);
    ASSERT_TRUE(Shown(kPopup));
    EXPECT_EQ(ui.ReadText(kPopup + "NameText"), "Tiger Club");
    EXPECT_EQ(ui.ReadText(kPopup + "TypeText"), "CLUB");
    EXPECT_EQ(ui.ReadText(kPopup + "CoinCurrencyGO/CoinCurrencyText"), "400");
    EXPECT_EQ(ui.ReadText(kPopup + "DamageValue"), "22");
    auto* popup = ui.Get<ZUIArsenalPopup>(kArsenal + "ArsenalPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->ModelAsset.get(), nullptr) << "the preview model";
    // The name is the asset's path with "(Clone)" added, so it shows which model was instantiated.
    EXPECT_EQ(popup->ModelAsset->name, "Arsenal/Showcase_ClubTiger(Clone)");
    // Dragging turns the preview about the vertical axis; a reset puts it back.
    ASSERT_TRUE(ui.Drag(kPopup + "DragArea", {90.f, 0.f}));
    // The angles are in radians, so 0.1 is a little under 6 degrees. The check proves that the
    // model turned, not about which axis.
    EXPECT_GT(glm::length(glm::vec3(glm::eulerAngles(glm::quat(popup->ModelAsset->transform()->localRotation)))), 0.1f);
    popup->ResetRotation();
    // No tolerance is used: the reset has to give back exactly the rotation held in lRotation.
    EXPECT_EQ(glm::quat(popup->ModelAsset->transform()->localRotation), popup->lRotation);

    Click(kPopup + "CoinCurrencyGO/CoinBuyBtn");
    EXPECT_FALSE(Shown(kPopup));
    // The popup closes with the press, but the reveal waits for the purchase to be confirmed, so
    // it needs a wait of its own.
    ASSERT_TRUE(StepUntil([&] { return Shown(kReveal); })) << "the reveal once the item is owned";
    EXPECT_TRUE(Owns(kTigerClub));
    EXPECT_EQ(ui.ReadText(kReveal + "SkinNameText"), "Tiger Club");
    EXPECT_EQ(ui.ReadText(kReveal + "SkinClassText"), "CLUB");
    EXPECT_TRUE(Shown(kReveal + "WeaponImage"));
    EXPECT_TRUE(Shown(Tile(kTigerClub) + "OwnedCard"));
    EXPECT_FALSE(Shown(Tile(kTigerClub) + "GoldCard"));
    EXPECT_FALSE(ui.CanClick(Tile(kTigerClub) + "TileBtn")) << "an owned tile takes no press";
    // 500 coins less the price of 400 leaves 100. The diamonds stay at 5 because the coin button
    // was pressed.
    ASSERT_TRUE(StepUntil([&] { return Coins() == "100"; })) << Coins();
    EXPECT_EQ(Diamonds(), "5");
    Click(kReveal + "BackBtn");
    EXPECT_FALSE(Shown(kReveal));

    // Another owned-state change reveals nothing: no purchase waits.
    Arsenal::OnArsenalUpdated.Dispatch();
    Frames(1);
    EXPECT_FALSE(Shown(kReveal));
}

TEST_F(MenuStore, AShortfallShowsWhatIsMissingInTheCurrencyPressedAndBuysNothing) {
    OpenArsenal();
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    struct Case {
        int item;
        bool diamonds;
        std::string required;
    };
    // The pipe's coin check is against its sale price (600), not its coin price (800).
    for (const Case& c : {Case{kRaider, false, "1000"}, Case{kRaider, true, "10"}, Case{kFirePipe, false, "100"}}) {
        SCOPED_TRACE(c.item);
        Buy(c.item, c.diamonds);
        ASSERT_TRUE(Shown(kPurchase));
        EXPECT_EQ(ui.ReadText(kPurchase + "Header"), "NOT ENOUGH CURRENCY");
        const std::string shortfall = c.diamonds ? "ContextNotEnough/SilverCoinObj/RequiredDiamonds" : "ContextNotEnough/GoldCoinObj/RequiredCoins";
        EXPECT_EQ(ui.ReadText(kPurchase + shortfall), c.required);
        // Just the row of the currency pressed may show, so a row left over from the previous
        // round would fail here.
        EXPECT_EQ(Shown(kPurchase + "ContextNotEnough/GoldCoinObj"), !c.diamonds);
        EXPECT_EQ(Shown(kPurchase + "ContextNotEnough/SilverCoinObj"), c.diamonds);
        // Closing it lets the next round press a tile again and makes its Shown check prove a new
        // opening.
        Click(kPurchase + "CloseBtn");
        EXPECT_FALSE(Shown(kPurchase));
    }
    // Nothing should happen, so there is no condition to wait for; the frames give a purchase
    // started by mistake time to land.
    Frames(10);
    EXPECT_FALSE(Owns(kRaider));
    EXPECT_FALSE(Owns(kFirePipe));
    EXPECT_FALSE(Shown(kReveal));
    EXPECT_EQ(Coins(), "500");
    // An item priced in diamonds only is not bought with coins, whatever the coins held.
    ArsenalItem diamondsOnly;
    for (ArsenalItem& item : Store()->ArsenalItems)
        if (item.ItemId == kTigerClub) {
            // The loop holds a reference, so the shop's own item loses its coin price. The copy is
            // taken after the change and carries the zero too.
            item.CoinPrice = 0.f;
            diamondsOnly = item;
        }
    // Leaving the page and coming back reopens it after the price was changed.
    Click(kTabs + "Loadout");
    Click(kTabs + "Arsenal");
    Click(Tile(kTigerClub) + "TileBtn");
    EXPECT_FALSE(Shown(kPopup + "CoinCurrencyGO")) << "no coin price to pay";
    // The hidden button cannot be pressed, so the purchase is called directly. A plain balance
    // check would let it through, since 500 coins cover a price of 0, so the tab has to refuse a
    // zero price itself.
    Tab()->PurchaseUsingSoftCurrency(diamondsOnly);
    Frames(10);
    EXPECT_FALSE(Owns(kTigerClub));
    EXPECT_EQ(Coins(), "500");
    EXPECT_TRUE(engine::Debug::CapturedContains("ZUIArsenalTab: Tiger Club has no coin price"));
    // The shortfall popup's store button leads to the coin packs.
    Buy(kRaider, false);
    Click(kPurchase + "ContextNotEnough/StoreBtn");
    Frames(1);
    EXPECT_TRUE(Shown(kHome + "/MenuPages/ResourcesPage"));
    EXPECT_FALSE(Shown(kPurchase));
}

TEST_F(MenuStore, TheCoinPackTilesSellAPackAndThankThePlayerByName) {
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    Click(kTabs + "Resources");
    const std::string packs = kHome + "/MenuPages/ResourcesPage/IAPBtnContainer/";
    // Tile 2 is the last one the loop below reads, so the wait is on that one.
    ASSERT_TRUE(StepUntil([&] { return Shown(packs + "ResourceTile 2"); }));
    struct Pack {
        int index;
        const char* title;
        const char* price;
    };
    for (const Pack& p : {Pack{0, "500 Coins", "$0.99"}, Pack{1, "1200 Coins", "$1.99"}, Pack{2, "3000 Coins", "$4.99"}}) {
        EXPECT_EQ(ui.ReadText(packs + "ResourceTile " + std::to_string(p.index) + "/TitleText"), p.title);
        EXPECT_EQ(ui.ReadText(packs + "ResourceTile " + std::to_string(p.index) + "/BuyBtn/BtnText"), p.price);
        EXPECT_FALSE(Shown(packs + "ResourceTile " + std::to_string(p.index) + "/ExtraOfferCard"));
    }
    Click(packs + "ResourceTile 1/BuyBtn");
    // Pack 1 holds 1200 coins, so 500 becomes 1700. The longer limit allows for the purchase going
    // through the store and the back end.
    ASSERT_TRUE(StepUntil([&] { return Coins() == "1700"; }, 20.f)) << Coins();
    ASSERT_TRUE(StepUntil([&] { return Shown(kPurchase); }));
    EXPECT_EQ(ui.ReadText(kPurchase + "Header"), "SUCCESS");
    // The name is read from the stored user data, so the text is checked against whatever name
    // this session has. The "?" keeps a missing name a readable mismatch.
    const std::string name = ps::PlatformServices::Instance()->GetUserData("orvo.game.username").value_or("?");
    EXPECT_EQ(ui.ReadText(kPurchase + "ContextSuccess/Acknowledgement"),
              "THANK YOU " + name + " FOR YOUR PURCHASE. TOKENS ARE CREDITED TO YOUR ACCOUNT.");
}

TEST_F(MenuStore, TheVideoTileOffersTheStoreVideoAndTheRewardIsCredited) {
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    Click(kTabs + "Resources");
    const std::string tile = kHome + "/MenuPages/ResourcesPage/AdTile";
    auto* ads = ui.Get<MainMenuAdsUIHandler>(tile);
    // The video is not on offer at once, and the reward and overlay below are read in the offered
    // state.
    ASSERT_TRUE(StepUntil([&] { return ads->IsOffered(); }));
    EXPECT_EQ(ui.ReadText(tile + "/CoinObj/RewardValue"), "25");
    EXPECT_FALSE(Shown(tile + "/DisableOverlay"));
    Click(tile + "/PlayAd");
    // The reward of 25 takes 500 to 525. The credit follows the video, hence a limit far above the
    // default.
    ASSERT_TRUE(StepUntil([&] { return Coins() == "525"; }, 60.f)) << Coins();
    EXPECT_TRUE(Shown(kPurchase)) << "the coin-pack screen's popup for the reward";
}

TEST_F(MenuStore, TheKillSwitchShutsTheVideoTile) {
    ASSERT_TRUE(OpenMenu([](platform::backend::EmbeddedBackend& backend) {
        backend.SetTitleData("kill_switch_data", R"({"services":[{"name":"AdService","enabled":false}]})");
    }));
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    Click(kTabs + "Resources");
    const std::string tile = kHome + "/MenuPages/ResourcesPage/AdTile";
    auto* ads = ui.Get<MainMenuAdsUIHandler>(tile);
    // A tile that stays shut gives no signal to wait for, so a second of frames passes in which an
    // offer could have appeared.
    Frames(60);
    EXPECT_FALSE(ads->IsOffered());
    EXPECT_TRUE(Shown(tile + "/DisableOverlay"));
    EXPECT_FALSE(Shown(tile + "/CoinObj"));
    EXPECT_FALSE(ui.CanClick(tile + "/PlayAd")) << "covered while shut";
    // Calls the handler past the overlay: the handler has to refuse too, because the cover stops
    // presses and not calls.
    ads->OnPlayAdButtonClicked();
    Frames(60);
    EXPECT_EQ(Coins(), "500") << "no video played";
}

TEST_F(MenuStore, TheLoadoutEquipsAWeaponSkinAndACharacterSkinOnTheMenuCharacter) {
    OpenArsenal();
    ASSERT_TRUE(StepUntil([&] { return Coins() == "500"; }));
    // The skin costs 15 diamonds and the player has 5, so 20 more make 25. Coins would not do, as
    // the club takes 400 of the 500.
    Bar()->CurrencyService->GiveCurrencyToUser({"DI", 20});
    ASSERT_TRUE(StepUntil([&] { return Diamonds() == "25"; })) << Diamonds();
    Buy(kTigerClub, false);
    ASSERT_TRUE(StepUntil([&] { return Owns(kTigerClub); }));
    // The reveal may open slightly after the item counts as owned; Click waits for its button. It
    // is closed before the next tile is pressed.
    Click(kReveal + "BackBtn");
    Buy(kRaider, true);
    ASSERT_TRUE(StepUntil([&] { return Owns(kRaider); }));
    Click(kReveal + "BackBtn");
    // The inventory fills separately from the shop's owned flags, and the loadout lists its items,
    // so both purchases must have arrived there.
    ASSERT_TRUE(StepUntil([&] { return Owned()->InventoryItems.size() >= 2; }));

    Click(kTabs + "Loadout");
    // Categories are listed whether or not something in them is owned: AXE and PIPE are expected
    // although neither was bought.
    for (const char* category : {"CLUB", "AXE", "PIPE", "ZAR-N"})
        EXPECT_NE(ui.Find(kLoadout + "PrimaryContainer/Category " + std::string(category)), nullptr) << category;
    EXPECT_TRUE(Shown(kLoadout + "NoItemText"));
    MainMenuSoldier* menu = MainMenuSoldier::Find();
    ASSERT_NE(menu, nullptr);

    // An empty category: the notice and no tiles; the character holds the axe.
    Click(kLoadout + "PrimaryContainer/Category AXE/TileBtn");
    EXPECT_TRUE(Shown(kLoadout + "NoItemText"));
    // Choosing a category is enough to store the weapon kind and put it in the character's hands,
    // even with no skin to pick.
    EXPECT_EQ(platform::PlayerPrefs::GetString("LastEquippedItemType"), "WEAPON_AXE");
    EXPECT_TRUE(menu->Skins()->AxeGameObject->activeSelf());
    EXPECT_TRUE(menu->Soldier->GetComponent<engine::Animator>()->GetBool("isEquipped"));

    // The club category lists the owned club; choosing it equips it and puts its look on the club.
    Click(kLoadout + "PrimaryContainer/Category CLUB/TileBtn");
    EXPECT_FALSE(Shown(kLoadout + "NoItemText"));
    EXPECT_EQ(platform::PlayerPrefs::GetString("LastEquippedItemType"), "WEAPON_CLUB");
    const std::string club = kLoadout + "SecondaryContainer/Item " + std::to_string(kTigerClub);
    EXPECT_EQ(ui.ReadText(club + "/TileText"), "Tiger Club");
    Click(club + "/TileBtn");
    auto equipped = [&](int id) {
        // The list is read again on each call, so the lambda can be used before and after a
        // change.
        for (const InventoryItem& item : Owned()->EquippedItems)
            if (item.ItemId == id) return true;
        return false;
    };
    EXPECT_TRUE(equipped(kTigerClub));
    // The choice is also kept as user data under the item's id, as the text "True", so it does not
    // live in the Inventory alone.
    EXPECT_EQ(ps::PlatformServices::Instance()->GetUserData("101_IsEquipped"), "True");
    EXPECT_EQ(menu->Skins()->ClubGameObject->name, "Arsenal/Showcase_ClubTiger(Clone)");
    EXPECT_TRUE(menu->Skins()->ClubGameObject->activeSelf());

    // The character skin swaps the model at the same spot and heading.
    engine::GameObject* before = menu->Soldier.get();
    // The reference can tell later whether the object is gone, which the raw pointer cannot; that
    // pointer is not used after the swap.
    const engine::Ref<engine::GameObject> old(before);
    // Place and heading are copied out now because the old model is going away.
    const glm::vec3 at = before->transform()->position();
    const glm::quat heading = before->transform()->rotation();
    Click(kLoadout + "PrimaryContainer/Category ZAR-N/TileBtn");
    Click(kLoadout + "SecondaryContainer/Item " + std::to_string(kRaider) + "/TileBtn");
    EXPECT_TRUE(equipped(kRaider));
    ASSERT_NE(menu->Soldier.get(), nullptr);
    EXPECT_EQ(menu->Soldier->name, "Arsenal/Showcase_Raider(Clone)");
    // Destruction may be deferred, so the old model passes either when its reference is already
    // empty or when it is marked to go.
    EXPECT_TRUE(!old || old->IsPendingDestroy()) << "the old model goes";
    EXPECT_LT(glm::distance(menu->Soldier->transform()->position(), at), 1e-4f);
    // A quaternion and its negative describe the same rotation, so the dot product is taken
    // without its sign; a value near 1 means the same heading.
    EXPECT_GT(std::abs(glm::dot(menu->Soldier->transform()->rotation(), heading)), 1.f - 1e-5f);
    // The new model starts without the club in hand being checked; a few frames pass before its
    // animator and weapon are read.
    Frames(3);
    // The stored kind (the club) is held again by the new model.
    EXPECT_TRUE(menu->Soldier->GetComponent<engine::Animator>()->GetBool("isEquipped"));
    EXPECT_TRUE(menu->Skins()->ClubGameObject->activeSelf());
}

} // namespace
