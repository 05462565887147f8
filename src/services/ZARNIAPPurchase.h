#pragma once
// The main menu's coin-pack screen: one buy tile per pack of the purchase service's
// catalogue; a press starts the store purchase. The purchase service validates and credits
// it (so closing the screen loses nothing); the screen shows the result popup for a
// purchase, a rewarded video and the partner's credit event.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "services/CoinPackSeams.h"
#include "services/InAppPurchaseService.h"
#include "services/StoreServices.h"

namespace Velqo::Framework::PlatformServices {

class AdManager;

class ZARNIAPPurchase : public engine::Component {
public:
    engine::Ref<engine::GameObject> BtnTemplate;
    engine::Ref<engine::GameObject> IAPBtnContainer;
    engine::Ref<engine::GameObject> PurchasePopup;

    void Start() override;
    void OnDestroy() override;

    // False (logged, never thrown) before the store is ready.
    bool BuyProductID(const StoreProduct& storeProduct);
    std::string GetLocalizedCurrencyCode(const std::string& productID);
    std::string GetLocalizedPrice(const std::string& productID);

    IPurchasePopup* purchasePopupUI = nullptr;
    std::shared_ptr<InAppPurchaseService> inAppPurchaseService;
    std::shared_ptr<ICurrencyService> CurrencyService;
    engine::Ref<AdManager> adManager;
    std::optional<StoreProduct> currenctStoreProduct;
    bool IsInitialized = false;
    // The tiles built, in catalogue order.
    std::vector<engine::Ref<engine::GameObject>> buttons;

private:
    void OnStoreInitialized();
    void Setup();
    void BuildButton(const StoreProduct& product, int number);
    void OnPurchaseComplete();
    void OnPurchaseFailed() {}
    void OnAdReward();
    void OnPartnerCredited(std::string message, std::string code);
    bool waitingForStore_ = false;
};

} // namespace Velqo::Framework::PlatformServices
