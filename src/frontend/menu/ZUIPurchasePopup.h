#pragma once
// The store's result popup, shared by the arsenal and the coin-pack screen: a success
// with the player's thanks, the shortfall of a purchase the balance does not cover, or a
// partner message.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/CoinPackSeams.h"

class ZUIPurchasePopup : public engine::Component, public Velqo::Framework::PlatformServices::IPurchasePopup {
public:
    static constexpr const char* kAcknowledgement =
        "THANK YOU (PLAYER NAME) FOR YOUR PURCHASE. TOKENS ARE CREDITED TO YOUR ACCOUNT.";
    static constexpr const char* kPlayerNameKey = "orvo.game.username";

    engine::Ref<engine::Text> HeaderText;
    engine::Ref<engine::GameObject> ContextSuccess;
    engine::Ref<engine::GameObject> ContextNotEnough;
    engine::Ref<engine::GameObject> GoldCoinObj;
    engine::Ref<engine::Image> GoldCoinImage;
    engine::Ref<engine::GameObject> SilverCoinObj;
    engine::Ref<engine::Image> SilverCoinImage;
    engine::Ref<engine::Text> AcknowledgementText;
    engine::Ref<engine::Text> RequiredCoinText;
    engine::Ref<engine::Text> RequiredDiamondText;
    engine::Ref<engine::Text> VantelText;
    engine::Ref<engine::Button> StoreBtn;
    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> VantelCloseBtn;

    // Each form shows the popup.
    void SetupSuccessfulPurchase() override;
    void SetupUnsuccessfulPurchase(const std::string& costString, bool isCoinPurchase);
    void ShowVantelPopup(const std::string& messageText) override;
    // The thanks with the player's name in it, shown as written.
    void UpdateTextWithPlayerName(const std::string& playerName);

private:
    void ShowPartnerPieces(bool show);
};
