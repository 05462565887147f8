#pragma once
// The item economy the front end makes on demand through the facade: the store (catalogue
// and purchases with virtual currency), the sale store's prices, the items the player owns
// and the player's balances, all read from the back end. Results reach callers through
// signals, on a later frame; every getter hands out the live signal or list, never a copy.
#include <functional>
#include <string>
#include <vector>

#include "framework/events/Signal.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

struct StoreItem {
    // The back end's item id read as a decimal integer (0, with a warning, when it is not one).
    int ItemId = 0;
    // The back end's record of the item, as JSON with the client library's field names.
    std::string JsonData;
};

struct Currency {
    // Currency code: "CO" coins, "DI" diamonds.
    std::string Type;
    int Value = 0;
};

// Raised after anything changed the player's balances (a purchase, a validated coin pack, an
// ad reward): every live currency service reads its balances again. It holds the services
// weakly, so one that is gone is never called.
struct CurrencyUpdatedSignal {
    static inline Events::Signal<> OnCurrencyUpdated;
};

class IStoreService : public virtual IService {
public:
    virtual void Initialize() = 0;
    virtual Events::Signal<bool>& GetOnStoreInitializedCallback() = 0;
    virtual std::vector<StoreItem>& GetStoreItems() = 0;
    // `onPurchased`, when given, hears this purchase's result and no other; it is called
    // before the shared purchase signal, which hears every purchase's result.
    virtual void PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price, bool isSaleItem,
                              std::function<void(bool)> onPurchased = nullptr) = 0;
    virtual Events::Signal<bool>& GetOnPurchaseCallback() = 0;
};

class ISaleService : public virtual IService {
public:
    virtual void Initialize() = 0;
    virtual Events::Signal<bool>& GetOnInitializedSignal() = 0;
    virtual std::vector<StoreItem>& GetSaleItems() = 0;
};

class IInventoryService : public virtual IService {
public:
    virtual void Initialize() = 0;
    virtual Events::Signal<bool>& GetOnInventoryInitializedCallback() = 0;
    virtual std::vector<StoreItem>& GetInventoryItems() = 0;
    virtual void UpdateInventory() = 0;
    virtual Events::Signal<bool>& OnInventoryUpdated() = 0;
};

class ICurrencyService : public virtual IService {
public:
    virtual void Initialize() = 0;
    virtual Events::Signal<bool>& GetOnInitialisedCallback() = 0;
    virtual Events::Signal<>& GetOnCurrencyUpdatedCallback() = 0;
    virtual std::vector<Currency>& GetCurrentCurrencies() = 0;
    virtual void GiveCurrencyToUser(const Currency& currency) = 0;
};

// The catalogue "Arsenal" and purchases from it.
class BackendStoreService : public IStoreService {
public:
    std::string ClassName() const override { return "BackendStoreService"; }
    // Reads the catalogue; the list is replaced by each successful answer.
    void Initialize() override;
    Events::Signal<bool>& GetOnStoreInitializedCallback() override { return OnStoreInitializedCallback; }
    std::vector<StoreItem>& GetStoreItems() override { return storeItems; }
    // Buys at the catalogue's price, or at the sale store's when `isSaleItem`.
    void PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price, bool isSaleItem,
                      std::function<void(bool)> onPurchased = nullptr) override;
    Events::Signal<bool>& GetOnPurchaseCallback() override { return OnPurchaseCallback; }

    Events::Signal<bool> OnStoreInitializedCallback;
    Events::Signal<bool> OnPurchaseCallback;
    std::vector<StoreItem> storeItems;
};

// The sale store "Sale" of the catalogue: its items at their sale prices.
class BackendSaleService : public ISaleService {
public:
    std::string ClassName() const override { return "BackendSaleService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnInitializedSignal() override { return OnInitializedSignal; }
    std::vector<StoreItem>& GetSaleItems() override { return SaleItemList; }

    Events::Signal<bool> OnInitializedSignal;
    std::vector<StoreItem> SaleItemList;
};

// The items the player owns, but for coin packs (ids containing "com"). The list only grows.
class BackendInventoryService : public IInventoryService {
public:
    std::string ClassName() const override { return "BackendInventoryService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnInventoryInitializedCallback() override { return OnInventoryInitialized; }
    std::vector<StoreItem>& GetInventoryItems() override { return StoreItems; }
    // Reads the inventory again and adds the items not in the list yet.
    void UpdateInventory() override;
    Events::Signal<bool>& OnInventoryUpdated() override { return OnInventoryUpdatedSignal; }

    Events::Signal<bool> OnInventoryInitialized;
    std::vector<StoreItem> StoreItems;
    Events::Signal<bool> OnInventoryUpdatedSignal;

private:
    void Read(bool initial);
};

// The player's balances, read again whenever the currency-updated signal is raised.
class BackendCurrencyService : public ICurrencyService {
public:
    ~BackendCurrencyService() override;
    std::string ClassName() const override { return "BackendCurrencyService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnInitialisedCallback() override { return OnInitialisedCallback; }
    Events::Signal<>& GetOnCurrencyUpdatedCallback() override { return OnCurrencyUpdatedCallback; }
    std::vector<Currency>& GetCurrentCurrencies() override { return currencies; }
    void GiveCurrencyToUser(const Currency& currency) override;

    std::vector<Currency> currencies;
    Events::Signal<bool> OnInitialisedCallback;
    Events::Signal<> OnCurrencyUpdatedCallback;
    bool IsInitialised = false;
    bool IsCurrencyUpdateRequested = false;

private:
    void ReadBalances();
    Events::ListenerToken rereadToken_;
};

} // namespace Velqo::Framework::PlatformServices
