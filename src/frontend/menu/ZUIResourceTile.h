#pragma once
// A coin pack's tile on the coin-pack screen: price, name, the pack's tags and extra-offer
// card from its custom data, and its coin picture; and the plain two-text coin-pack button.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/CoinPackSeams.h"

// The tags a pack's custom data JSON carries; absent or malformed ones read false and 0.
struct CoinPackTags {
    bool BestValue = false;
    bool HotDeal = false;
    int Discount = 0;

    static CoinPackTags Parse(const std::string& customData);
};

class ZUIResourceTile : public engine::Component, public Velqo::Framework::PlatformServices::IResourceTile {
public:
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> BtnText;
    engine::Ref<engine::Button> BuyBtn;
    engine::Ref<engine::Image> CoinImage;
    engine::Ref<engine::GameObject> ExtraOfferCard;
    engine::Ref<engine::GameObject> BestValueTag;
    engine::Ref<engine::GameObject> HotDealTag;
    engine::Ref<engine::Text> ExtraOfferText; // its text holds a "*" for the discount
    engine::Ref<engine::Text> prefixText;
    std::vector<std::string> CoinImageRefs; // pictures by pack index

    // Index 0 keeps the scene's coin picture; the tile, named "ResourceTile <index>", takes
    // the index-th place of its container's grid.
    void SetCoinPackText(int itemIndex, const std::string& prefix, const std::string& price, const std::string& productName,
                         const std::string& customData);
    void SetCoinPackText(int itemIndex, const std::string& prefix, const std::string& price,
                         const Velqo::Framework::PlatformServices::StoreProduct& product) override {
        SetCoinPackText(itemIndex, prefix, price, product.Name, product.CustomData);
    }
    engine::Button* BuyButton() override { return BuyBtn.get(); }
};

class ZARNCoinPack : public engine::Component {
public:
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> BtnText;
    engine::Ref<engine::Button> BuyBtn;

    void SetCoinPackText(const std::string& btnText, const std::string& titleText);
};
