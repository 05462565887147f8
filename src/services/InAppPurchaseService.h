#pragma once
// Coin packs for real money: the purchase service is the in-app purchasing module's store
// listener and the game's purchase API; its back-end form reads the packs from the primary
// catalogue, validates each receipt with the back end and credits the pack's coins.
//
// A purchase is confirmed to the module only once it is settled: validated and its coins
// credited, or refused by the back end for good (a forged, unreadable or replayed
// receipt). Until then the module keeps it and hands it over again at its next start, so a
// crash or a failed call loses nothing. The coins credited are those of the receipt's own
// product. A receipt validated whose credit has not gone through yet is noted in the
// preferences, so a later delivery of it (then refused as used) still gets its coins.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/purchasing/InAppPurchasing.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

struct StoreProduct {
    std::string Id;
    std::string Name;
    std::string Price;      // the "RM" price, decimal text
    std::string CustomData; // JSON object; its integer "CO" is the pack's coins
};

// The integer member "CO" of the product's custom data; none when there is none.
std::optional<int> CoinsOf(const StoreProduct& product);
// Decimal price text in whole cents, cut after the second decimal ("0.99" -> 99,
// "1.005" -> 100, "2" -> 200); none for text that is not a non-negative decimal number.
std::optional<int> PriceInCents(const std::string& decimalText);

// The module's unified receipt and what it carries.
struct JsonData {
    std::string orderId, packageName, productId, purchaseToken;
    long long purchaseTime = 0;
    int purchaseState = 0;
};
struct PayloadData {
    std::string json;      // the store's purchase data, as sent
    std::string signature; // the store's signature of `json`
    ::Velqo::Framework::PlatformServices::JsonData JsonData;
};
struct GooglePurchase {
    std::string Store, TransactionID, Payload;
    ::Velqo::Framework::PlatformServices::PayloadData PayloadData;
    // The receipt, its payload, then the payload's purchase data; none when any is not
    // what it should be.
    static std::optional<GooglePurchase> FromJson(const std::string& text);
};

class InAppPurchaseService : public virtual IService, public platform::purchasing::IStoreListener {
public:
    // Makes an empty catalogue and fetches the products.
    virtual void Initialize();
    // False (logged) when the store is not ready yet.
    bool PurchaseItem(const std::string& productId);
    // The store's price text and currency code; "" before the store is ready (and the
    // module's set-up is started again).
    std::string GetLocalizedPrice(const std::string& productID);
    std::string GetCurrencyCode(const std::string& productID);
    std::shared_ptr<platform::purchasing::IStoreController> GetStoreController() const { return _storeController; }
    const std::vector<StoreProduct>& Catalog() const { return catalog_; }

    // the store listener
    void OnInitializeFailed(platform::purchasing::InitializationFailureReason error) override;
    platform::purchasing::PurchaseProcessingResult ProcessPurchase(
        const platform::purchasing::PurchaseEventArgs& e) override;
    void OnPurchaseFailed(const platform::purchasing::Product& product,
                          platform::purchasing::PurchaseFailureReason reason) override;
    void OnInitialized(std::shared_ptr<platform::purchasing::IStoreController> controller) override;

    virtual void FetchPurchaseableItems() {}
    virtual void InitializePurchasing();
    virtual void ValidatePurchase(const platform::purchasing::PurchaseEventArgs&) {}

protected:
    std::shared_ptr<platform::purchasing::IStoreController> _storeController;
    std::vector<StoreProduct> catalog_;
};

class BackendInAppPurchaseService : public InAppPurchaseService {
public:
    std::string ClassName() const override { return "BackendInAppPurchaseService"; }
    void FetchPurchaseableItems() override;
    void ValidatePurchase(const platform::purchasing::PurchaseEventArgs& e) override;

private:
    void Credit(const platform::purchasing::Product& product, const std::string& token, int coins);
    void Settle(const platform::purchasing::Product& product);
};

} // namespace Velqo::Framework::PlatformServices
