#pragma once
// The item economy the front end makes on demand through the facade: the store (catalogue
// and purchases with virtual currency), the sale store's prices, the items the player owns
// and the player's balances. Results reach callers through signals; every getter hands out
// the live signal or list, never a copy.
#include <string>
#include <vector>

#include "framework/events/Signal.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

struct StoreItem {
    int ItemId = 0;
    // The back end's record of the item, as JSON.
    std::string JsonData;
};

struct Currency {
    // Currency code: "CO" coins, "DI" diamonds.
    std::string Type;
    int Value = 0;
};

class IStoreService : public virtual IService {
public:
    virtual void Initialize() = 0;
    virtual Events::Signal<bool>& GetOnStoreInitializedCallback() = 0;
    virtual std::vector<StoreItem>& GetStoreItems() = 0;
    virtual void PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price,
                              bool isSaleItem) = 0;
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

// Stand-in until its own issue brings the real catalogue: requests succeed a frame later; calls are recorded.
class BackendStoreService : public IStoreService {
public:
    std::string ClassName() const override { return "BackendStoreService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnStoreInitializedCallback() override { return OnStoreInitializedCallback; }
    std::vector<StoreItem>& GetStoreItems() override { return storeItems; }
    void PurchaseItem(const StoreItem& storeItem, const std::string& currencyType, int price,
                      bool isSaleItem) override;
    Events::Signal<bool>& GetOnPurchaseCallback() override { return OnPurchaseCallback; }

    Events::Signal<bool> OnStoreInitializedCallback;
    Events::Signal<bool> OnPurchaseCallback;
    std::vector<StoreItem> storeItems;
    // Every call received, in order.
    std::vector<std::string> calls;
};

// Stand-in until its own issue brings the sale prices: starts a frame later with no items; calls are recorded.
class BackendSaleService : public ISaleService {
public:
    std::string ClassName() const override { return "BackendSaleService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnInitializedSignal() override { return OnInitializedSignal; }
    std::vector<StoreItem>& GetSaleItems() override { return SaleItemList; }

    Events::Signal<bool> OnInitializedSignal;
    std::vector<StoreItem> SaleItemList;
    std::vector<std::string> calls;
};

// Stand-in until its own issue brings the real inventory: reads succeed a frame later, empty; calls are recorded.
class BackendInventoryService : public IInventoryService {
public:
    std::string ClassName() const override { return "BackendInventoryService"; }
    void Initialize() override;
    Events::Signal<bool>& GetOnInventoryInitializedCallback() override { return OnInventoryInitialized; }
    std::vector<StoreItem>& GetInventoryItems() override { return StoreItems; }
    void UpdateInventory() override;
    Events::Signal<bool>& OnInventoryUpdated() override { return OnInventoryUpdatedSignal; }

    Events::Signal<bool> OnInventoryInitialized;
    std::vector<StoreItem> StoreItems;
    Events::Signal<bool> OnInventoryUpdatedSignal;
    std::vector<std::string> calls;
};

// Stand-in until its own issue brings back-end balances: keeps its own, answers a frame later; calls are recorded.
class BackendCurrencyService : public ICurrencyService {
public:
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
    std::vector<std::string> calls;
};

} // namespace Velqo::Framework::PlatformServices
