#pragma once
// The game's model of the store catalogue, on the persistent platform-services object: at
// each sign-in it reads the catalogue "Arsenal" and the sale store "Sale", splits the items
// into the shop list and the honor-road rewards, applies the sale prices once both are in,
// marks the items the player owns and runs purchases: shop items for coins ("CO") or
// diamonds ("DI"), honor rewards as zero-price grants in "ZR".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/events/Multicast.h"
#include "framework/events/Signal.h"
#include "frontend/store/ArsenalItem.h"
#include "frontend/store/CatalogItemJson.h"
#include "services/PlatformServices.h"

class Inventory;

class Arsenal : public engine::Component {
public:
    using PurchaseCallback = std::function<void(bool status, const std::string& message)>;

    // An item's owned state may have changed (the inventory refetches, the arsenal screen redraws).
    static inline Velqo::Framework::Events::Signal<> OnArsenalUpdated;

    // shop items, sorted by ItemId
    std::vector<ArsenalItem> ArsenalItems;
    // honor-road rewards, in catalogue order
    std::vector<ArsenalItem> HonorItems;
    std::vector<Velqo::Framework::PlatformServices::StoreItem> SaleItems;
    // Raised once the catalogue is in the lists.
    Velqo::Framework::Events::Multicast<> ArsenalLoaded;

    engine::Ref<Velqo::Framework::PlatformServices::PlatformServices> platformService;
    std::shared_ptr<Velqo::Framework::PlatformServices::IStoreService> storeService;
    std::shared_ptr<Velqo::Framework::PlatformServices::ISaleService> saleService;
    bool IsSaleStoreInitialized = false;
    bool IsArsenalLoaded = false;
    bool IsSalePriceApplied = false;
    engine::Ref<Inventory> inventoryObj;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    // The sale pass, once the catalogue and the sale store are both in.
    void Update() override;

    // purchase entry points: each looks the item up by ItemId (shop list; honor list for the grant)
    void PurchaseItem(const ArsenalItem& item, bool usePrimaryCurrency);
    void PurchaseItemWithCallback(const ArsenalItem& item, PurchaseCallback callback);
    void PurchaseItemByItemId(int ItemId);
    void PurchaseItemByItemIdAndCallback(int ItemId, PurchaseCallback callback);
    void FakePurchaseItemWithCallback(const ArsenalItem& item, PurchaseCallback callback);

    // Marks the shop item purchased (when there is one) and dispatches OnArsenalUpdated either way.
    void UpdateItemInArsenalItemsList(int itemID);
    void UpdateArsenalItemsOnInventoryLoaded();
    void OnItemPurchaseSuccess(const ArsenalItem& item);
    void OnItemPurchaseFailure(const ArsenalItem& item);

    void LoadArsenalItems();
    void ChangeArsenalItemPricePerSale();

    // A copy of the template at a resource path; none when the path names nothing.
    static engine::GameObject* LoadTemplateObject(const std::string& path);
    static engine::GameObject* GetThumbnailObjectFromCustomData(const CustomDataJson& customData);
    static engine::GameObject* GetShowcaseObjectFromCustomData(const CustomDataJson& customData);
    static engine::GameObject* GetPurchaseObjectFromCustomData(const CustomDataJson& customData);
    static std::string GetThumbnailFromCustomData(const CustomDataJson& customData);

    // CustomData readers
    static bool IsItemLiveInProduction(const CustomDataJson& customData);
    static bool GetIsHonorRewardFromCustomData(const CustomDataJson& customData);
    static std::string GetPurchasePathFromCustomData(const CustomDataJson& customData);
    static std::string GetThumbnailImagePath(const CustomDataJson& customData);
    static std::string GetLoadoutThumbnailImagePath(const CustomDataJson& customData);
    static std::string GetShowcaseStringFromCustomData(const CustomDataJson& customData);
    static std::optional<InventoryItemStats> GetStatsFromCustomData(const CustomDataJson& customData);
    static std::string GetSubtitleFromCustomData(const CustomDataJson& customData);
    static std::string GetDeeplinkFromCustomData(const CustomDataJson& customData);
    // The first key of the JSON object; "" when it has none or is not an object.
    static std::string GetCurrencyTypeFromVirtualCurrencyJson(const std::string& json);
    static InventoryItemType GetInventoryItemTypeFromString(const std::string& itemClass);
    static std::string GetItemClassType(InventoryItemType type);
    // The sale item's "CO" price; -1 (not on sale) when it lists none or does not parse.
    static float GetDiscountedPriceFromSaleData(const std::string& json);

    // A price as sent to the store and analytics: the nearest int, halves to the even one.
    static int RoundPrice(float price);

private:
    void ConnectLogin();
    void LinkInventory();
    void OnFacadeInitialized();
    void OnLoginSuccess();
    void OnSaleStoreInitialized(bool status);
    void OnStoreInitialized(bool status);
    void TryItemPurchase(const ArsenalItem& item, PurchaseCallback callback, bool purchaseUsingPrimary);
    void TryFakeItemPurchase(const ArsenalItem& item, PurchaseCallback callback);
    void StartPurchase(const ArsenalItem& item, const std::string& currency, int price, bool isSaleItem,
                       PurchaseCallback callback);
    const ArsenalItem* FindShopItem(int itemId) const;

    std::weak_ptr<Velqo::Framework::PlatformServices::IAuthService> auth_;
    bool waitingForFacade_ = false;
};
