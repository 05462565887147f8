/*
 * Builds the coin-pack tiles and passes each press on to the purchase service, while results come
 * back separately as events that open the popup. Start either sets up at once or waits for the
 * store's initialized event; both ways lead to Setup, which fetches the services and makes one
 * button per catalogue product. BuyProductID only starts a purchase. Every subscription made in
 * Start has its counterpart in OnDestroy.
 */
#include "services/ZARNIAPPurchase.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Selectable.h"
#include "framework/events/EventManager.h"
#include "framework/match/Seams.h"
#include "services/AdManager.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "services/VantelAPIHelper.h"

namespace Velqo::Framework::PlatformServices {

using Bus = Events::EventManager<>;

void DeclareServiceSeams() {
    using Seams::Where;
    // These are the two interfaces this screen looks up by component: the tile inside each button
    // copy and the popup on PurchasePopup.
    Seams::DeclareInterface<IResourceTile>("IResourceTile", {Where::Menu}, "the currency screen's resource tile");
    Seams::DeclareInterface<IPurchasePopup>("IPurchasePopup", {Where::Menu}, "the store's purchase popup");
}

// The result events are connected on both paths, whether or not the store is ready yet. A missing
// popup is logged and the screen still works, because each handler tests the pointer first.
void ZARNIAPPurchase::Start() {
    auto* facade = PlatformServices::Instance();
    if (facade && facade->IsInitialized()) {
        Setup();
        IsInitialized = true;
    } else {
        IsInitialized = false;
        waitingForStore_ = true;
        Bus::Subscribe(InAppPurchaseEvents::STORE_INITIALIZED, this, &ZARNIAPPurchase::OnStoreInitialized);
    }
    Bus::Subscribe(InAppPurchaseEvents::STORE_PURCHASESUCCESSFUL, this, &ZARNIAPPurchase::OnPurchaseComplete);
    Bus::Subscribe(InAppPurchaseEvents::STORE_PURCHASEFAILED, this, &ZARNIAPPurchase::OnPurchaseFailed);
    purchasePopupUI = PurchasePopup ? PurchasePopup->GetComponent<IPurchasePopup>() : nullptr;
    if (!purchasePopupUI) engine::Debug::LogError("Reference Missing for Purchase Popup from the Script");
    // The ad manager is looked for on the facade's own object. Without one, no reward handler is
    // connected, and OnDestroy skips it by the same test.
    if (facade) adManager = facade->gameObject()->GetComponent<AdManager>();
    if (adManager) adManager->VideoADRewardAwarded.Connect(this, &ZARNIAPPurchase::OnAdReward);
    VantelAPIHelper::VantelScoreCredited().Connect(this, &ZARNIAPPurchase::OnPartnerCredited);
}

void ZARNIAPPurchase::OnStoreInitialized() {
    IsInitialized = true;
    Setup();
}

void ZARNIAPPurchase::Setup() {
    auto* facade = PlatformServices::Instance();
    if (!facade) return;
    inAppPurchaseService = facade->GetService<InAppPurchaseService>();
    CurrencyService = facade->CreateCurrencyService();
    // Before the purchase catalogue arrived there is nothing to build.
    if (!inAppPurchaseService) return;
    // Counts from 1, while the tile is given number - 1: the first product is built as 1 and shown
    // at index 0.
    int number = 1;
    for (const StoreProduct& product : inAppPurchaseService->Catalog()) BuildButton(product, number++);
}

void ZARNIAPPurchase::BuildButton(const StoreProduct& product, int number) {
    if (!BtnTemplate || !IAPBtnContainer) {
        engine::Debug::LogError("ZARNIAPPurchase : no button template or container; no tile for " + product.Id);
        return;
    }
    engine::GameObject* button = engine::Instantiate(BtnTemplate.get(), IAPBtnContainer->transform());
    if (!button) return;
    // The copy is switched on whatever state the template itself is kept in.
    button->SetActive(true);
    buttons.emplace_back(button);
    IResourceTile* tile = button->GetComponentInChildren<IResourceTile>(true);
    if (!tile) {
        engine::Debug::LogError("ZARNIAPPurchase : the button template has no resource tile");
        return;
    }
    tile->SetCoinPackText(number - 1, GetLocalizedCurrencyCode(product.Id), GetLocalizedPrice(product.Id), product);
    // The product is captured by value, since the press comes long after the loop's reference has
    // ended.
    if (engine::Button* buy = tile->BuyButton()) buy->onClick.AddListener(this, [this, product] { BuyProductID(product); });
}

bool ZARNIAPPurchase::BuyProductID(const StoreProduct& storeProduct) {
    // Both are tested because IsInitialized can be true while Setup found no purchase service.
    if (!IsInitialized || !inAppPurchaseService) {
        engine::Debug::LogError("IAP Service is not initialized!");
        return false;
    }
    currenctStoreProduct = storeProduct;
    auto* facade = PlatformServices::Instance();
    // The click event is optional: with no facade or no analytics the purchase still goes ahead.
    if (auto analytics = facade ? facade->Analytics() : nullptr)
        analytics->LogStoreItemClickBIEvent(ToString(facade->loginMode()), "Resources", storeProduct.Name, 0, 0);
    // The result only tells what PurchaseItem answered; success or failure of the purchase arrives
    // through the store events.
    return inAppPurchaseService->PurchaseItem(storeProduct.Id);
}

std::string ZARNIAPPurchase::GetLocalizedCurrencyCode(const std::string& productID) {
    return inAppPurchaseService ? inAppPurchaseService->GetCurrencyCode(productID) : "";
}

std::string ZARNIAPPurchase::GetLocalizedPrice(const std::string& productID) {
    return inAppPurchaseService ? inAppPurchaseService->GetLocalizedPrice(productID) : "";
}

void ZARNIAPPurchase::OnPurchaseComplete() {
    // The purchase service credited the coins and sent the gold-in event.
    if (purchasePopupUI) purchasePopupUI->SetupSuccessfulPurchase();
}

void ZARNIAPPurchase::OnAdReward() {
    if (purchasePopupUI) purchasePopupUI->SetupSuccessfulPurchase();
}

void ZARNIAPPurchase::OnPartnerCredited(std::string message, std::string code) {
    // The two texts are joined for display, so "Credited" and "200" show as "Credited: 200".
    if (purchasePopupUI) purchasePopupUI->ShowVantelPopup(message + ": " + code);
}

void ZARNIAPPurchase::OnDestroy() {
    // The flag stays set after the store's event has come, so this subscription is removed in
    // either case.
    if (waitingForStore_) Bus::Unsubscribe(InAppPurchaseEvents::STORE_INITIALIZED, this, &ZARNIAPPurchase::OnStoreInitialized);
    Bus::Unsubscribe(InAppPurchaseEvents::STORE_PURCHASESUCCESSFUL, this, &ZARNIAPPurchase::OnPurchaseComplete);
    Bus::Unsubscribe(InAppPurchaseEvents::STORE_PURCHASEFAILED, this, &ZARNIAPPurchase::OnPurchaseFailed);
    if (adManager) adManager->VideoADRewardAwarded.Disconnect(this, &ZARNIAPPurchase::OnAdReward);
    VantelAPIHelper::VantelScoreCredited().Disconnect(this, &ZARNIAPPurchase::OnPartnerCredited);
}

} // namespace Velqo::Framework::PlatformServices
