/*
 * Fills the front end's lists of catalogue, sale, inventory and balance entries from the back end
 * and announces each outcome through signals. An operation builds a result handler and an error
 * handler, then gives both to WithBackend, which gets the error handler a second time for itself.
 * Result handlers hold their service weakly, so an answer that arrives after its service is gone
 * changes nothing. A successful purchase raises the static currency signal, and that makes the
 * connected currency services read their balances again. GiveCurrencyToUser skips that signal and
 * rereads only its own service's balances.
 */
#include "services/StoreServices.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/SessionState.h"
#include "framework/utils/Utilities.h"
#include "services/BackendCall.h"
#include "services/BackendManager.h"

namespace Velqo::Framework::PlatformServices {
namespace backend = platform::backend;

namespace {

// The currency signal's listeners belong to one session.
const bool kCurrencySignalReset =
    (engine::AddSessionReset([] { CurrencyUpdatedSignal::OnCurrencyUpdated.DisconnectAllListeners(); }), true);

// Coin packs are owned items too; their ids carry "com" (the store's product ids), and they
// are not items of the arsenal.
bool IsCoinPack(const std::string& itemId) { return itemId.find("com") != std::string::npos; }

// An answer for a service that may be gone by the time it arrives.
template <class T, class R, class F>
backend::ResultCallback<R> ForLive(std::weak_ptr<T> self, F handle) {
    // The locked pointer lives until `handle` returns, so the service cannot disappear halfway
    // through its own handler. If the lock fails the answer is dropped silently, including any
    // caller's callback that `handle` would have run.
    return [self = std::move(self), handle = std::move(handle)](const R& result) {
        if (auto me = self.lock()) handle(*me, result);
    };
}
template <class T, class F>
backend::ErrorCallback ErrorForLive(std::weak_ptr<T> self, F handle) {
    // Logging done inside `handle` is skipped too when the service is gone.
    return [self = std::move(self), handle = std::move(handle)](const backend::BackendError& error) {
        if (auto me = self.lock()) handle(*me, error);
    };
}

} // namespace

// ------------------------------------------------------------------ store

void BackendStoreService::Initialize() {
    // On failure `storeItems` keeps its earlier content and listeners hear false.
    auto self = WeakSelf(this);
    auto onError = ErrorForLive(self, [](BackendStoreService& s, const backend::BackendError&) {
        s.OnStoreInitializedCallback.Dispatch(false);
    });
    auto onResult = ForLive<BackendStoreService, backend::GetCatalogItemsResult>(
        self, [](BackendStoreService& s, const backend::GetCatalogItemsResult& r) {
            // Cleared only once a good answer is in hand, so a repeated Initialize swaps the list
            // instead of appending to it. An item with id "12" becomes ItemId 12 beside its whole
            // record as JSON.
            s.storeItems.clear();
            for (const backend::CatalogItem& item : r.Catalog)
                s.storeItems.push_back({Velqo::Utils::Utilities::ToInt(item.ItemId), backend::ToJson(item)});
            s.OnStoreInitializedCallback.Dispatch(true);
        });
    // The lambda captures the two handlers by reference, so it may be run only before this method
    // returns.
    WithBackend([&](backend::IBackendClient& c) { c.GetCatalogItems({BackendManager::StoreCatalogVersion}, onResult, onError); },
                onError);
}

void BackendStoreService::PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price,
                                       bool isSaleItem, std::function<void(bool)> onPurchased) {
    // `onPurchased` is reached through the weakly held service: if the service is gone when the
    // answer comes, neither the callback nor the signal hears of it.
    auto self = WeakSelf(this);
    auto onError = ErrorForLive(self, [onPurchased](BackendStoreService& s, const backend::BackendError& e) {
        engine::Debug::LogError("PlatformServices :: BackendStoreService : PurchaseItem : " + e.ErrorMessage);
        if (onPurchased) onPurchased(false);
        s.OnPurchaseCallback.Dispatch(false);
    });
    auto onResult = ForLive<BackendStoreService, backend::PurchaseItemResult>(
        self, [onPurchased](BackendStoreService& s, const backend::PurchaseItemResult&) {
            // A listener may let go of the service: it is kept for the rest of the answer.
            auto keep = s.shared_from_this();
            // Raised first, so the balance reads are already requested when the caller hears of
            // success. Their answers come later: code in `onPurchased` must not expect the new
            // balance in the currency list yet.
            CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
            if (onPurchased) onPurchased(true);
            s.OnPurchaseCallback.Dispatch(true);
        });
    // The id goes back out as decimal text, 12 as "12", so it matches the catalogue only for ids
    // that are plain decimal integers. The sale store is named only for a sale item; price and
    // currency are sent as the caller gave them.
    const backend::PurchaseItemRequest request{BackendManager::StoreCatalogVersion, std::to_string(storeItem.ItemId),
                                               currencyType, price, isSaleItem ? BackendManager::SaleStoreId : ""};
    WithBackend([&](backend::IBackendClient& c) { c.PurchaseItem(request, onResult, onError); }, onError);
}

// ------------------------------------------------------------------ sale

void BackendSaleService::Initialize() {
    auto self = WeakSelf(this);
    auto onError = ErrorForLive(self, [](BackendSaleService& s, const backend::BackendError&) {
        s.OnInitializedSignal.Dispatch(false);
    });
    auto onResult = ForLive<BackendSaleService, backend::GetStoreItemsResult>(
        self, [](BackendSaleService& s, const backend::GetStoreItemsResult& r) {
            // Entries are appended without clearing, unlike the store's list, so the items of a
            // second successful answer follow those of the first.
            for (const backend::StoreEntry& item : r.Store)
                s.SaleItemList.push_back({Velqo::Utils::Utilities::ToInt(item.ItemId), backend::ToJson(item)});
            s.OnInitializedSignal.Dispatch(true);
        });
    const backend::GetStoreItemsRequest request{BackendManager::StoreCatalogVersion, BackendManager::SaleStoreId};
    WithBackend([&](backend::IBackendClient& c) { c.GetStoreItems(request, onResult, onError); }, onError);
}

// ------------------------------------------------------------------ inventory

void BackendInventoryService::Initialize() { Read(true); }
void BackendInventoryService::UpdateInventory() { Read(false); }

// Serves both the first read and the refetch: `initial` picks the signal that reports the result
// and decides whether known items are skipped.
void BackendInventoryService::Read(bool initial) {
    auto self = WeakSelf(this);
    auto onError = ErrorForLive(self, [initial](BackendInventoryService& s, const backend::BackendError&) {
        (initial ? s.OnInventoryInitialized : s.OnInventoryUpdatedSignal).Dispatch(false);
    });
    auto onResult = ForLive<BackendInventoryService, backend::GetUserInventoryResult>(
        self, [initial](BackendInventoryService& s, const backend::GetUserInventoryResult& r) {
            for (const backend::ItemInstance& item : r.Inventory) {
                // Tested before the id is converted, because product ids are not decimal numbers.
                if (IsCoinPack(item.ItemId)) continue;
                // A refetch adds what is new: an item is known when a kept id, as decimal text, is its id.
                const bool known = std::any_of(s.StoreItems.begin(), s.StoreItems.end(), [&](const StoreItem& kept) {
                    return std::to_string(kept.ItemId) == item.ItemId;
                });
                // With 7 in the list, a refetch answering "7" and "9" adds only 9. The test runs
                // against the growing list, so a second "9" in the same answer is skipped as well.
                // The initial read does not filter this way.
                if (!initial && known) continue;
                s.StoreItems.push_back({Velqo::Utils::Utilities::ToInt(item.ItemId), backend::ToJson(item)});
            }
            (initial ? s.OnInventoryInitialized : s.OnInventoryUpdatedSignal).Dispatch(true);
        });
    WithBackend([&](backend::IBackendClient& c) { c.GetUserInventory({}, onResult, onError); }, onError);
}

// ------------------------------------------------------------------ currency

BackendCurrencyService::~BackendCurrencyService() { CurrencyUpdatedSignal::OnCurrencyUpdated.Disconnect(rereadToken_); }

void BackendCurrencyService::Initialize() {
    // Resetting the flag makes the next answer announce "initialised" anew; the balances already
    // listed stay until that answer updates them.
    IsInitialised = false;
    IsCurrencyUpdateRequested = false;
    ReadBalances();
    // The token shows that this service is already connected, so calling Initialize again does not
    // add a second listener and double every reread.
    if (!rereadToken_) {
        std::weak_ptr<BackendCurrencyService> self = WeakSelf(this);
        // The signal is static and can outlive the service, hence the weak capture here as well as
        // the disconnect in the destructor.
        rereadToken_ = CurrencyUpdatedSignal::OnCurrencyUpdated.Connect([self] {
            if (auto me = self.lock()) me->ReadBalances();
        });
    }
}

void BackendCurrencyService::ReadBalances() {
    // Makes the next answer raise OnInitialisedCallback even after the first initialisation. When
    // two reads overlap, the first answer clears the flag and the second raises only
    // OnCurrencyUpdatedCallback.
    IsCurrencyUpdateRequested = true;
    auto self = WeakSelf(this);
    auto onError = ErrorForLive(self, [](BackendCurrencyService& s, const backend::BackendError& e) {
        engine::Debug::LogError("PlatformServices :: BackendCurrencyService : fetching the user's inventory failed : " +
                                e.ErrorMessage);
        // A failed reread also reports false here, even if an earlier read succeeded; the listed
        // balances are left alone.
        s.OnInitialisedCallback.Dispatch(false);
    });
    auto onResult = ForLive<BackendCurrencyService, backend::GetUserInventoryResult>(
        self, [](BackendCurrencyService& s, const backend::GetUserInventoryResult& r) {
            // Listeners hear "initialised" before the balances change: twice on the first answer.
            if (!s.IsInitialised) {
                s.IsInitialised = true;
                s.OnInitialisedCallback.Dispatch(true);
            }
            if (s.IsCurrencyUpdateRequested) {
                s.IsCurrencyUpdateRequested = false;
                s.OnInitialisedCallback.Dispatch(true);
            }
            for (const auto& balance : r.VirtualCurrency) {
                // Balances merge by currency code: with CO 100 listed, an answer of CO 80 and DI 5
                // sets CO to 80 in place and appends DI 5. A code absent from the answer keeps its
                // last value.
                auto it = std::find_if(s.currencies.begin(), s.currencies.end(),
                                       [&](const Currency& c) { return c.Type == balance.first; });
                if (it != s.currencies.end())
                    it->Value = balance.second;
                else
                    s.currencies.push_back({balance.first, balance.second});
            }
            // Raised after the loop, so its listeners find the new values in the list.
            s.OnCurrencyUpdatedCallback.Dispatch();
        });
    WithBackend([&](backend::IBackendClient& c) { c.GetUserInventory({}, onResult, onError); }, onError);
}

// The local list is not touched here: the new amount shows up only through the reread that follows
// a successful answer. A failure is logged and raises no signal.
void BackendCurrencyService::GiveCurrencyToUser(const Currency& currency) {
    auto self = WeakSelf(this);
    auto onError = [](const backend::BackendError& e) {
        engine::Debug::LogError("PlatformServices :: BackendCurrencyService : adding currency failed : " + e.ErrorMessage);
    };
    auto onResult = ForLive<BackendCurrencyService, backend::ModifyUserVirtualCurrencyResult>(
        self, [](BackendCurrencyService& s, const backend::ModifyUserVirtualCurrencyResult&) { s.ReadBalances(); });
    const backend::AddUserVirtualCurrencyRequest request{currency.Type, currency.Value};
    WithBackend([&](backend::IBackendClient& c) { c.AddUserVirtualCurrency(request, onResult, onError); }, onError);
}

} // namespace Velqo::Framework::PlatformServices
