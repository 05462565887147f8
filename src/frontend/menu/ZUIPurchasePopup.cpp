/*
 * Switches one popup between three forms: success, shortfall and partner message. Each form
 * activates the popup's own object, writes the header and sets both context objects and the
 * partner pieces on or off, so for those parts it does not matter which form was up before.
 */
#include "frontend/menu/ZUIPurchasePopup.h"

#include "engine/Debug.h"
#include "frontend/menu/MenuSupport.h"
#include "services/PlatformServices.h"

using MenuSupport::SetActive;
using MenuSupport::SetText;
using MenuSupport::ShowObjectOf;

void ZUIPurchasePopup::ShowPartnerPieces(bool show) {
    ShowObjectOf(VantelText, show);
    ShowObjectOf(VantelCloseBtn, show);
}

void ZUIPurchasePopup::SetupUnsuccessfulPurchase(const std::string& costString, bool isCoinPurchase) {
    gameObject()->SetActive(true);
    SetText(HeaderText.get(), "NOT ENOUGH CURRENCY");
    SetActive(ContextSuccess, false);
    SetActive(ContextNotEnough, true);
    ShowPartnerPieces(false);
    ShowObjectOf(GoldCoinImage, isCoinPurchase);
    SetActive(GoldCoinObj, isCoinPurchase);
    ShowObjectOf(SilverCoinImage, !isCoinPurchase);
    SetActive(SilverCoinObj, !isCoinPurchase);
    // Only the chosen currency's text is written: true puts costString in RequiredCoinText, false
    // in RequiredDiamondText, which goes with the silver pieces. The other text keeps its earlier
    // string.
    SetText(isCoinPurchase ? RequiredCoinText.get() : RequiredDiamondText.get(), costString);
}

void ZUIPurchasePopup::SetupSuccessfulPurchase() {
    gameObject()->SetActive(true);
    SetText(HeaderText.get(), "SUCCESS");
    SetActive(ContextSuccess, true);
    SetActive(ContextNotEnough, false);
    ShowPartnerPieces(false);
    auto* facade = Velqo::Framework::PlatformServices::PlatformServices::Instance();
    // With no service instance or no stored name this is empty, and the thanks still appear, with
    // nothing in the name's place.
    const auto name = facade ? facade->GetUserData(kPlayerNameKey) : std::nullopt;
    UpdateTextWithPlayerName(name.value_or(""));
}

void ZUIPurchasePopup::UpdateTextWithPlayerName(const std::string& playerName) {
    // Starts from the constant rather than the text on screen, so the placeholder is there again
    // for the next purchase.
    std::string text = kAcknowledgement;
    const std::string placeholder = "(PLAYER NAME)";
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), MenuSupport::EscapeRichText(playerName));
    SetText(AcknowledgementText.get(), text);
}

void ZUIPurchasePopup::ShowVantelPopup(const std::string& messageText) {
    engine::Debug::Log("Showing Vantel Popup");
    gameObject()->SetActive(true);
    SetText(HeaderText.get(), "VANTEL");
    ShowPartnerPieces(true);
    SetText(VantelText.get(), messageText);
    SetActive(ContextSuccess, false);
    SetActive(ContextNotEnough, false);
}
