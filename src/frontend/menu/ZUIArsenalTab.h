#pragma once
// The arsenal tab: one tile per shop item of the catalogue with its prices and owned
// state, the item popup and its two buy buttons, the balance check with the shortfall
// popup, and the reveal popup once a bought item turns owned.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/events/Multicast.h"
#include "frontend/store/ArsenalItem.h"
#include "services/VantelAPIHelper.h"

class Arsenal;
class ButtonClickManager;
class ZUIArsenalPopup;
class ZUICurrency;
class ZUIPurchasePopup;
class ZUISkinRevealPopup;

class ZUIArsenalTile : public engine::Component {
public:
    engine::Ref<engine::Text> TileName;
    engine::Ref<engine::Text> ClassName;
    engine::Ref<engine::Image> TileImage;
    engine::Ref<engine::Image> SkinImage;
    engine::Ref<engine::Text> TileHardCurrency;   // coin price
    engine::Ref<engine::Text> TMPSlashedCurrency; // coin price struck through
    engine::Ref<engine::Text> TileSoftCurrency;   // diamond price
    engine::Ref<engine::GameObject> SilverCard;   // diamond price card
    engine::Ref<engine::GameObject> GoldCard;     // coin price card
    engine::Ref<engine::GameObject> OwnedCard;
    engine::Ref<engine::Button> TileBtn;
    engine::Ref<engine::Button> InfoBtn;
    engine::Ref<engine::Button> thisbutton;
    engine::Ref<ButtonClickManager> bcm;
    // The shop item this tile shows.
    int itemId = 0;

    void Start() override;
    void SetArsenalTile(const ArsenalItem& item);
    void SetIsOwned(const ArsenalItem& item);
    void SFXonClick();
    static std::string GetItemClassType(InventoryItemType type);
};

// A tile advertising the partner service: its button opens the item's partner link.
class ZUIArsenalTileDeeplink : public engine::Component {
public:
    engine::Ref<engine::Text> TileName;
    engine::Ref<engine::Text> Subtitle;
    engine::Ref<engine::Image> ItemImage;
    engine::Ref<engine::Button> KnowMoreButton;
    std::unique_ptr<Velqo::Framework::PlatformServices::DeeplinkService> deeplinkService;

    void Awake() override;
    void GenerateUIFromArsenalItem(const ArsenalItem& item);
    void OnDeepLinkClicked();
};

class ZUIArsenalTab : public engine::Component {
public:
    engine::Ref<engine::GameObject> ArsenalContainer;
    std::string ArsenalTile;         // tile template
    std::string ArsenalTileDeeplink; // deep-link tile template
    engine::Ref<engine::GameObject> ArsenalPopupObj;
    engine::Ref<engine::GameObject> SkinRevealPopupObj;
    engine::Ref<ZUICurrency> CurrencyObj;
    engine::Ref<ZUIPurchasePopup> PurchasePopupUI;
    engine::Ref<Arsenal> ArsenalObj;
    engine::Ref<ZUIArsenalPopup> arsenalPopup;
    engine::Ref<ZUISkinRevealPopup> skinRevealPopupUI;
    // The item of the last tile pressed.
    std::optional<ArsenalItem> currentArsenalItem;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void TileBtnClicked(const ArsenalItem& item);
    void InfoBtnClicked(const ArsenalItem& item);
    void PurchaseUsingSoftCurrency(const ArsenalItem& item);
    void PurchaseUsingHardCurrency(const ArsenalItem& item);
    void UpdatePurchasedTile();
    void ShowSkinRevealPopup();
    void InitArsenalItem(const ArsenalItem& item, int index);
    void InitArsenalDeeplinkItem(const ArsenalItem& item, int index);

    // The tiles made for the current catalogue, in list order.
    const std::vector<engine::Ref<ZUIArsenalTile>>& Tiles() const { return tiles_; }

private:
    void BuildTiles();
    void RefreshTiles();
    void CloseItemPopup();
    void ShowShortfall(float shortfall, bool isCoinPurchase);
    // Buys when `held` covers `price` in the currency pressed, else shows the shortfall; an
    // item not `priced` in it is not bought.
    void Purchase(const ArsenalItem& item, float price, bool priced, bool withDiamonds);
    const ArsenalItem* ShopItem(int itemId) const;

    std::vector<engine::Ref<ZUIArsenalTile>> tiles_;
    std::vector<engine::Ref<engine::GameObject>> tileObjects_;
    Velqo::Framework::Events::Callback<> onLoaded_;
    // The item whose purchase was sent and has not turned owned yet.
    std::optional<int> pendingPurchase_;
    bool listening_ = false;
    bool salePricesShown_ = false;
};
