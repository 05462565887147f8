/*
 * Draws the shop catalogue as a grid of tiles and carries a purchase from tile press to reveal
 * popup. Tiles are built from the Arsenal component's list, and their listeners look the item up
 * again by id. A press opens the shared item popup, whose buy buttons lead to Purchase; it checks
 * the balance and remembers the item id. The reveal comes later, when OnArsenalUpdated fires and
 * that item is owned.
 */
#include "frontend/menu/ZUIArsenalTab.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/ui/RectTransform.h"
#include "frontend/menu/ButtonClickManager.h"
#include "frontend/menu/MenuSupport.h"
#include "frontend/menu/ZUIArsenalPopup.h"
#include "frontend/menu/ZUICurrency.h"
#include "frontend/menu/ZUIPurchasePopup.h"
#include "frontend/menu/ZUISkinRevealPopup.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"
#include "services/AnalyticsService.h"
#include "services/PlatformServices.h"

using MenuSupport::SetActive;
using MenuSupport::SetText;
using MenuSupport::ShowObjectOf;

namespace {
constexpr const char* kStoreName = "Arsenal";
} // namespace

// ---------------------------------------------------------------- tile

void ZUIArsenalTile::Start() {
    thisbutton = TileBtn ? TileBtn : engine::Ref<engine::Button>(GetComponent<engine::Button>());
    bcm = ButtonClickManager::Find();
    if (engine::Button* b = thisbutton.get()) b->onClick.AddListener(this, &ZUIArsenalTile::SFXonClick);
}

std::string ZUIArsenalTile::GetItemClassType(InventoryItemType type) { return Inventory::GetCategoryNameByType(type); }

void ZUIArsenalTile::SetArsenalTile(const ArsenalItem& item) {
    itemId = item.ItemId;
    SetText(TileName.get(), item.Name);
    SetText(ClassName.get(), GetItemClassType(item.ItemType));
    // Soft labels the diamond price here and Hard the coin price; the purchase methods further
    // down use the two words the other way round.
    SetText(TileSoftCurrency.get(), MenuSupport::NumberText(item.DiamondPrice));
    // A DiscountedPrice of -1 means no sale. With CoinPrice 500 and DiscountedPrice 400 the tile
    // shows 400 and a slashed 500; with -1 it shows 500 and hides the slashed text.
    const bool onSale = item.DiscountedPrice != -1.f;
    SetText(TileHardCurrency.get(), MenuSupport::NumberText(onSale ? item.DiscountedPrice : item.CoinPrice));
    ShowObjectOf(TMPSlashedCurrency, onSale);
    if (onSale) SetText(TMPSlashedCurrency.get(), MenuSupport::NumberText(item.CoinPrice));
    const bool character = item.ItemType == InventoryItemType::CHARACTER_SKIN;
    ShowObjectOf(character ? TileImage : SkinImage, false);
    ShowObjectOf(character ? SkinImage : TileImage, true);
    MenuSupport::SetPicture(character ? SkinImage.get() : TileImage.get(), item.ItemImagePath);
    SetIsOwned(item);
}

// Also called alone after a purchase, so it leaves the texts untouched. A price of 0 means not
// sold in that currency: CoinPrice 0 with DiamondPrice 50 shows just the silver card, until the
// item is owned.
void ZUIArsenalTile::SetIsOwned(const ArsenalItem& item) {
    SetActive(GoldCard, !item.IsPurchased && item.CoinPrice != 0.f);
    SetActive(SilverCard, !item.IsPurchased && item.DiamondPrice != 0.f);
    SetActive(OwnedCard, item.IsPurchased);
    if (engine::Button* b = TileBtn.get()) b->interactable = !item.IsPurchased;
}

void ZUIArsenalTile::SFXonClick() {
    if (ButtonClickManager* sounds = bcm.get()) sounds->ButtonClick();
}

// ---------------------------------------------------------------- deep-link tile

void ZUIArsenalTileDeeplink::Awake() {
    if (engine::Button* b = KnowMoreButton.get()) b->onClick.AddListener(this, &ZUIArsenalTileDeeplink::OnDeepLinkClicked);
}

void ZUIArsenalTileDeeplink::GenerateUIFromArsenalItem(const ArsenalItem& item) {
    SetText(TileName.get(), item.Name);
    SetText(Subtitle.get(), item.SubTitle);
    MenuSupport::SetPicture(ItemImage.get(), item.ItemImagePath);
    deeplinkService = std::make_unique<Velqo::Framework::PlatformServices::DeeplinkService>(item.Deeplink, this);
}

void ZUIArsenalTileDeeplink::OnDeepLinkClicked() {
    if (deeplinkService) deeplinkService->Execute();
}

// ---------------------------------------------------------------- tab

void ZUIArsenalTab::Start() {
    auto* facade = Velqo::Framework::PlatformServices::PlatformServices::Instance();
    ArsenalObj = facade ? facade->GetComponent<Arsenal>() : nullptr;
    if (engine::GameObject* popup = ArsenalPopupObj.get()) arsenalPopup = popup->GetComponent<ZUIArsenalPopup>();
    if (engine::GameObject* reveal = SkinRevealPopupObj.get()) skinRevealPopupUI = reveal->GetComponent<ZUISkinRevealPopup>();
    if (!skinRevealPopupUI) engine::Debug::LogError("Reference Missing for Skin Reveal Popup from the Script");
    // The event belongs to the class, not to ArsenalObj, so it is connected even without a
    // catalogue and must be disconnected in OnDestroy.
    Arsenal::OnArsenalUpdated.Connect(this, &ZUIArsenalTab::UpdatePurchasedTile);
    if (Arsenal* arsenal = ArsenalObj.get()) {
        // A catalogue that arrives after the tab started is shown too, and each new one replaces the tiles.
        onLoaded_ = Velqo::Framework::Events::Callback<>(this, &ZUIArsenalTab::BuildTiles);
        arsenal->ArsenalLoaded.Add(onLoaded_);
        listening_ = true;
        // A catalogue loaded before this point has already sent its event, so its tiles are made
        // here.
        if (arsenal->IsArsenalLoaded) BuildTiles();
    }
}

void ZUIArsenalTab::Update() {
    // The sale pass changes prices without telling anyone: the tiles are drawn again once it ran.
    const Arsenal* arsenal = ArsenalObj.get();
    // The flag limits this to one redraw per built catalogue. BuildTiles resets it to false when
    // sale prices are not in yet, so the check fires once they arrive.
    if (arsenal && arsenal->IsSalePriceApplied && !salePricesShown_) {
        salePricesShown_ = true;
        RefreshTiles();
    }
}

void ZUIArsenalTab::OnDestroy() {
    Arsenal::OnArsenalUpdated.Disconnect(this, &ZUIArsenalTab::UpdatePurchasedTile);
    if (Arsenal* arsenal = ArsenalObj.get(); arsenal && listening_) arsenal->ArsenalLoaded.Remove(onLoaded_);
}

// Finds the first item with the id, or null. The pointer leads into the catalogue's own list, so
// it must not be kept across a change to that list.
const ArsenalItem* ZUIArsenalTab::ShopItem(int itemId) const {
    const Arsenal* arsenal = ArsenalObj.get();
    if (!arsenal) return nullptr;
    for (const ArsenalItem& item : arsenal->ArsenalItems)
        if (item.ItemId == itemId) return &item;
    return nullptr;
}

// Old tiles go first, so a later catalogue replaces the earlier one; without a catalogue both
// lists end up empty.
void ZUIArsenalTab::BuildTiles() {
    for (const auto& go : tileObjects_)
        if (go) engine::Destroy(go.get());
    tileObjects_.clear();
    tiles_.clear();
    const Arsenal* arsenal = ArsenalObj.get();
    if (!arsenal) return;
    salePricesShown_ = arsenal->IsSalePriceApplied;
    int index = 0;
    for (const ArsenalItem& item : arsenal->ArsenalItems) {
        if (item.ItemType == InventoryItemType::DEEPLINK) {
            if (Velqo::Framework::PlatformServices::VantelAPIHelper::IsServiceEnabled()) InitArsenalDeeplinkItem(item, index);
        } else
            InitArsenalItem(item, index);
        // The place advances only when a tile was added, so a skipped or failed item leaves no
        // gap. First item made: 1 > 0, index becomes 1. Second fails: 1 > 1 is false, and the
        // third takes place 1.
        if (tileObjects_.size() > static_cast<size_t>(index)) ++index;
    }
}

// Redraws in place, keeping objects and listeners. Deep-link tiles are not in tiles_; a tile whose
// id has left the catalogue keeps its last look.
void ZUIArsenalTab::RefreshTiles() {
    for (const auto& ref : tiles_)
        if (ZUIArsenalTile* tile = ref.get())
            if (const ArsenalItem* item = ShopItem(tile->itemId)) tile->SetArsenalTile(*item);
}

void ZUIArsenalTab::InitArsenalItem(const ArsenalItem& item, int index) {
    engine::GameObject* container = ArsenalContainer.get();
    engine::GameObject* go = engine::Instantiate(ArsenalTile, container ? container->transform() : nullptr);
    ZUIArsenalTile* tile = go ? go->GetComponent<ZUIArsenalTile>() : nullptr;
    if (!tile) {
        engine::Debug::LogError("ZUIArsenalTab: the tile template '" + ArsenalTile + "' has no arsenal tile");
        if (go) engine::Destroy(go);
        return;
    }
    go->name = "ArsenalTile " + std::to_string(item.ItemId);
    MenuSupport::PlaceInGrid(go->GetComponent<engine::RectTransform>(), index,
                             container ? container->GetComponent<engine::RectTransform>() : nullptr);
    tile->SetArsenalTile(item);
    const int id = item.ItemId;
    // Makes the click handler for either button. It captures the id because the list may be
    // replaced before the press; an id no longer found does nothing.
    auto onTile = [this, id](void (ZUIArsenalTab::*action)(const ArsenalItem&)) {
        return [this, id, action] {
            if (const ArsenalItem* current = ShopItem(id)) (this->*action)(*current);
        };
    };
    if (engine::Button* b = tile->TileBtn.get()) b->onClick.AddListener(this, onTile(&ZUIArsenalTab::TileBtnClicked));
    if (engine::Button* b = tile->InfoBtn.get()) b->onClick.AddListener(this, onTile(&ZUIArsenalTab::InfoBtnClicked));
    tiles_.emplace_back(tile);
    tileObjects_.emplace_back(go);
}

void ZUIArsenalTab::InitArsenalDeeplinkItem(const ArsenalItem& item, int index) {
    engine::GameObject* container = ArsenalContainer.get();
    engine::GameObject* go = engine::Instantiate(ArsenalTileDeeplink, container ? container->transform() : nullptr);
    ZUIArsenalTileDeeplink* tile = go ? go->GetComponent<ZUIArsenalTileDeeplink>() : nullptr;
    if (!tile) {
        engine::Debug::LogError("ZUIArsenalTab: the tile template '" + ArsenalTileDeeplink + "' has no deep-link tile");
        if (go) engine::Destroy(go);
        return;
    }
    go->name = "DeeplinkTile " + std::to_string(item.ItemId);
    MenuSupport::PlaceInGrid(go->GetComponent<engine::RectTransform>(), index,
                             container ? container->GetComponent<engine::RectTransform>() : nullptr);
    tile->GenerateUIFromArsenalItem(item);
    // Kept out of tiles_: it takes a grid place and is destroyed on rebuild, but has no price or
    // owned state to refresh.
    tileObjects_.emplace_back(go);
}

void ZUIArsenalTab::TileBtnClicked(const ArsenalItem& item) {
    // Logged before the checks below, so a press counts even when no popup opens. The casts drop
    // fractions: 4.5 is sent as 4.
    if (auto analytics = MenuSupport::Analytics())
        analytics->LogStoreItemClickBIEvent(MenuSupport::LoginModeName(), kStoreName, item.Name,
                                            static_cast<int>(item.DiamondPrice), static_cast<int>(item.CoinPrice));
    if (item.IsPurchased) return;
    ZUIArsenalPopup* popup = arsenalPopup.get();
    if (!popup) return;
    popup->gameObject()->SetActive(true);
    popup->SetupPopup(item);
    // The buy buttons are shared by the tiles, so the listeners of the item shown before go first;
    // otherwise one press would buy that item too. The item is captured by value because the
    // catalogue can change while the popup is open.
    auto oneTime = [this](engine::Button* button, void (ZUIArsenalTab::*purchase)(const ArsenalItem&), ArsenalItem bought) {
        if (!button) return;
        button->onClick.RemoveAllListeners();
        engine::Ref<engine::Button> self(button);
        button->onClick.AddListener(this, [this, self, purchase, bought] {
            (this->*purchase)(bought);
            if (engine::Button* b = self.get()) b->onClick.RemoveAllListeners();
        });
    };
    oneTime(popup->CoinBuyBtn.get(), &ZUIArsenalTab::PurchaseUsingSoftCurrency, item);
    oneTime(popup->DiamondBuyBtn.get(), &ZUIArsenalTab::PurchaseUsingHardCurrency, item);
    currentArsenalItem = item;
}

void ZUIArsenalTab::InfoBtnClicked(const ArsenalItem&) { engine::Debug::Log("Info Button Clicked"); }

void ZUIArsenalTab::CloseItemPopup() {
    if (ZUIArsenalPopup* popup = arsenalPopup.get()) popup->OnCloseButtonClick();
    SetActive(ArsenalPopupObj, false);
}

void ZUIArsenalTab::ShowShortfall(float shortfall, bool isCoinPurchase) {
    ZUIPurchasePopup* popup = PurchasePopupUI.get();
    if (!popup) return;
    popup->SetupUnsuccessfulPurchase(MenuSupport::NumberText(shortfall), isCoinPurchase);
}

// Pays in coins. The third argument tells Purchase whether a coin price exists: a sale price
// counts even at 0, a plain CoinPrice of 0 does not.
void ZUIArsenalTab::PurchaseUsingSoftCurrency(const ArsenalItem& item) {
    const bool onSale = item.DiscountedPrice != -1.f;
    // A diamond-only item has nothing to pay in coins.
    Purchase(item, onSale ? item.DiscountedPrice : item.CoinPrice, onSale || item.CoinPrice != 0.f, false);
}

void ZUIArsenalTab::PurchaseUsingHardCurrency(const ArsenalItem& item) {
    Purchase(item, item.DiamondPrice, item.DiamondPrice != 0.f, true);
}

// An exact balance is enough: price 300 with 300 held is sent, with 120 held the shortfall is 180.
// A missing currency bar counts as 0 held. The popup closes in each case.
void ZUIArsenalTab::Purchase(const ArsenalItem& item, float price, bool priced, bool withDiamonds) {
    const int held = !CurrencyObj ? 0 : withDiamonds ? CurrencyObj->GetDiamondAmount() : CurrencyObj->GetCoinAmount();
    if (!priced) {
        engine::Debug::LogWarning("ZUIArsenalTab: " + item.Name + " has no " + (withDiamonds ? "diamond" : "coin") + " price");
    } else if (price <= static_cast<float>(held)) {
        if (Arsenal* arsenal = ArsenalObj.get()) {
            // Set before the call, so an update raised from within PurchaseItem already finds the
            // id waiting.
            pendingPurchase_ = item.ItemId;
            arsenal->PurchaseItem(item, withDiamonds);
        }
    } else {
        ShowShortfall(price - static_cast<float>(held), !withDiamonds);
    }
    CloseItemPopup();
}

// Owned cards are refreshed on each update; the reveal waits, and an update that leaves the
// pending item unowned keeps its id for a later one.
void ZUIArsenalTab::UpdatePurchasedTile() {
    for (const auto& ref : tiles_)
        if (ZUIArsenalTile* tile = ref.get())
            if (const ArsenalItem* item = ShopItem(tile->itemId)) tile->SetIsOwned(*item);
    // Only the purchase that was waiting, once its item is owned, is revealed.
    if (!pendingPurchase_) return;
    const ArsenalItem* bought = ShopItem(*pendingPurchase_);
    if (!bought || !bought->IsPurchased) return;
    // Cleared first so the next update does not reveal it again. The current item is overwritten
    // because another tile may have been pressed meanwhile.
    pendingPurchase_.reset();
    currentArsenalItem = *bought;
    ShowSkinRevealPopup();
}

void ZUIArsenalTab::ShowSkinRevealPopup() {
    ZUISkinRevealPopup* reveal = skinRevealPopupUI.get();
    if (!reveal) return;
    reveal->gameObject()->SetActive(true);
    if (currentArsenalItem) reveal->SetupSkinRevealPopup(*currentArsenalItem);
}
