#pragma once
// One purchase of a catalogue item carried to the store service: made per purchase, it
// lives until its result has been handled. It hears its own purchase's result only, so two
// purchases in flight each complete with their own.
#include <functional>
#include <memory>
#include <string>

#include "frontend/store/ArsenalItem.h"
#include "services/PlatformServices.h"

class PurchaseItem : public std::enable_shared_from_this<PurchaseItem> {
public:
    using PurchaseCallback = std::function<void(bool status, const std::string& message)>;
    static constexpr const char* kFailureMessage = "Purchase Failed";

    // Takes the facade's current store service. Make it with std::make_shared: a purchase
    // keeps itself alive while its result is awaited.
    PurchaseItem(ArsenalItem item, std::string currencyType, int price, bool isSaleItem);

    // Sends the purchase; without a store service it fails at once, logged.
    void BeginPurchase();

    ArsenalItem Item;
    std::string CurrencyType;
    int Price = 0;
    bool IsSaleItem = false;
    PurchaseCallback Callback;
    engine::Ref<Velqo::Framework::PlatformServices::PlatformServices> platformServices;
    std::shared_ptr<Velqo::Framework::PlatformServices::IStoreService> storeService;

private:
    // The purchase's result handler.
    void OnPurchaseCallbackAction(bool status);
    void OnPurchaseSuccessful();
    void OnPurchaseFailure();
    // Lets go of the store service once the result is handled.
    void PostPurchaseCleanup();
};
