#include "services/StoreServices.h"

#include <algorithm>

#include "platform/backend/AnswerQueue.h"

namespace Velqo::Framework::PlatformServices {

namespace {
// Runs `answer` on a later frame, as a back-end answer would arrive, and only while the
// service is still held by someone.
template <class T, class F>
void AnswerLater(std::weak_ptr<T> self, F answer) {
    platform::backend::AnswerQueue::Get().Post([self = std::move(self), answer = std::move(answer)] {
        if (auto service = self.lock()) answer(*service);
    });
}
} // namespace

void BackendStoreService::Initialize() {
    calls.push_back("Initialize");
    AnswerLater(WeakSelf(this), [](BackendStoreService& s) { s.OnStoreInitializedCallback.Dispatch(true); });
}

void BackendStoreService::PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price,
                                       bool isSaleItem) {
    calls.push_back("PurchaseItem(" + std::to_string(storeItem.ItemId) + ", " + currencyType + ", " +
                    std::to_string(price) + ", " + (isSaleItem ? "true" : "false") + ")");
    AnswerLater(WeakSelf(this), [](BackendStoreService& s) { s.OnPurchaseCallback.Dispatch(true); });
}

void BackendSaleService::Initialize() {
    calls.push_back("Initialize");
    AnswerLater(WeakSelf(this), [](BackendSaleService& s) { s.OnInitializedSignal.Dispatch(true); });
}

void BackendInventoryService::Initialize() {
    calls.push_back("Initialize");
    AnswerLater(WeakSelf(this), [](BackendInventoryService& s) { s.OnInventoryInitialized.Dispatch(true); });
}

void BackendInventoryService::UpdateInventory() {
    calls.push_back("UpdateInventory");
    AnswerLater(WeakSelf(this), [](BackendInventoryService& s) { s.OnInventoryUpdatedSignal.Dispatch(true); });
}

void BackendCurrencyService::Initialize() {
    calls.push_back("Initialize");
    IsInitialised = false;
    AnswerLater(WeakSelf(this), [](BackendCurrencyService& s) {
        s.IsInitialised = true;
        s.OnInitialisedCallback.Dispatch(true);
        s.OnCurrencyUpdatedCallback.Dispatch();
    });
}

void BackendCurrencyService::GiveCurrencyToUser(const Currency& currency) {
    calls.push_back("GiveCurrencyToUser(" + currency.Type + ", " + std::to_string(currency.Value) + ")");
    AnswerLater(WeakSelf(this), [currency](BackendCurrencyService& s) {
        auto it = std::find_if(s.currencies.begin(), s.currencies.end(),
                               [&](const Currency& c) { return c.Type == currency.Type; });
        if (it != s.currencies.end())
            it->Value += currency.Value;
        else
            s.currencies.push_back(currency);
        s.OnCurrencyUpdatedCallback.Dispatch();
    });
}

} // namespace Velqo::Framework::PlatformServices
