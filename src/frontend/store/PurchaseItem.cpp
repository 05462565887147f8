/*
 * Carries one purchase from request to result and reports it through Callback. The owner sets
 * Callback before calling BeginPurchase, and each result then passes through
 * OnPurchaseCallbackAction, which notifies first and cleans up last. The object is good for one
 * purchase, since cleanup drops both the callback and the store service.
 */
#include "frontend/store/PurchaseItem.h"

#include <utility>

#include "engine/Debug.h"

namespace ps = Velqo::Framework::PlatformServices;

// Takes its own copy of the item, so the purchase does not depend on the list the item came from.
PurchaseItem::PurchaseItem(ArsenalItem item, std::string currencyType, int price, bool isSaleItem)
    : Item(std::move(item)), CurrencyType(std::move(currencyType)), Price(price), IsSaleItem(isSaleItem) {
    platformServices = ps::PlatformServices::Instance();
    if (platformServices) storeService = platformServices->GetService<ps::IStoreService>();
}

void PurchaseItem::BeginPurchase() {
    if (!storeService) {
        engine::Debug::LogError("PurchaseItem : BeginPurchase : there is no store service; " + Item.Name +
                                " is not bought");
        // Goes through the normal failure path, so the caller hears back even though no request
        // was made.
        OnPurchaseCallbackAction(false);
        return;
    }
    const ps::StoreItem storeItem{Item.ItemId, Item.JsonData};
    // The handler keeps this purchase alive until the result has been handled.
    storeService->PurchaseItem(storeItem, CurrencyType, Price, IsSaleItem,
                               [self = shared_from_this()](bool status) { self->OnPurchaseCallbackAction(status); });
}

void PurchaseItem::OnPurchaseCallbackAction(bool status) {
    if (status)
        OnPurchaseSuccessful();
    else
        OnPurchaseFailure();
    PostPurchaseCleanup();
}

void PurchaseItem::OnPurchaseSuccessful() {
    if (Callback) Callback(true, "");
}

void PurchaseItem::OnPurchaseFailure() {
    if (Callback) Callback(false, kFailureMessage);
}

void PurchaseItem::PostPurchaseCleanup() {
    // Releases whatever the callback captured; a further result would then notify nobody.
    Callback = nullptr;
    storeService.reset();
}
