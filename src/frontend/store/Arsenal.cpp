/*
 * Carries the catalogue from sign-in to purchase through a chain of one-shot callbacks. OnEnable
 * waits for the platform services, then for a login, and each login creates a sale service and a
 * store service whose results may arrive in either order. Update joins the two through the three
 * state flags and runs the sale pass. Purchases look the item up in the loaded lists, choose a
 * currency and price, and hand over to a separate purchase object. Its result, like the
 * inventory's load event, comes back through UpdateItemInArsenalItemsList, which tells the
 * listeners.
 */
#include "frontend/store/Arsenal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/SessionState.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/PurchaseItem.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {

// The signal is static and outlives any one arsenal, so its listeners are dropped at a session
// reset. The comma expression exists only to run the registration during static initialization;
// the stored value is just true.
const bool kArsenalSignalReset =
    (engine::AddSessionReset([] { Arsenal::OnArsenalUpdated.DisconnectAllListeners(); }), true);

constexpr const char* kStoreType = "Arsenal";
constexpr const char* kGrantCurrency = "ZR";

// True when either spelling occurs anywhere in the text. The match is case-sensitive, so callers
// pass the two spellings they accept.
bool Contains(const std::string& text, const char* a, const char* b) {
    return text.find(a) != std::string::npos || text.find(b) != std::string::npos;
}

} // namespace

// ------------------------------------------------------------------ start-up and sign-in

void Arsenal::OnEnable() {
    ArsenalItems.clear();
    HonorItems.clear();
    if (!platformService) platformService = gameObject()->GetComponent<ps::PlatformServices>();
    if (platformService) {
        // The services may already be up or still starting. In the second case the login hook is
        // put off until OnFacadeInitialized, and waitingForFacade_ records that there is a
        // connection for OnDisable to undo.
        if (platformService->IsInitialized()) {
            ConnectLogin();
        } else {
            waitingForFacade_ = true;
            platformService->OnInitialized.Connect(this, &Arsenal::OnFacadeInitialized);
        }
    } else {
        engine::Debug::LogError("Arsenal : there is no PlatformServices on " + gameObject()->name +
                                "; the catalogue is not read");
    }
    LinkInventory();
}

// The inventory may be added after this component (in code): it is looked for again at Start.
void Arsenal::Start() {
    // Only when OnEnable found no inventory; linking again after a success would add the same
    // handler a second time.
    if (!inventoryObj) LinkInventory();
}

void Arsenal::LinkInventory() {
    inventoryObj = gameObject()->GetComponent<Inventory>();
    if (inventoryObj) inventoryObj->InventoryLoaded.Add({this, &Arsenal::UpdateArsenalItemsOnInventoryLoaded});
}

void Arsenal::OnDisable() {
    // Undoes what OnEnable and ConnectLogin set up. The auth service is held weakly, so it may
    // already be gone, and then there is nothing to disconnect.
    if (waitingForFacade_ && platformService) platformService->OnInitialized.Disconnect(this, &Arsenal::OnFacadeInitialized);
    waitingForFacade_ = false;
    if (auto auth = auth_.lock()) auth->onLoginSuccess.Disconnect(this, &Arsenal::OnLoginSuccess);
    if (inventoryObj) inventoryObj->InventoryLoaded.Remove({this, &Arsenal::UpdateArsenalItemsOnInventoryLoaded});
}

void Arsenal::OnFacadeInitialized() {
    // One-shot: the connection goes before the login is hooked, so a repeated initialization
    // signal cannot connect the login handler twice.
    if (platformService) platformService->OnInitialized.Disconnect(this, &Arsenal::OnFacadeInitialized);
    waitingForFacade_ = false;
    ConnectLogin();
}

// Keeps only a weak reference to the auth service, so the arsenal does not prolong its life.
// Without platform services or an auth service, auth_ ends up empty and no login is awaited.
void Arsenal::ConnectLogin() {
    auto auth = platformService ? platformService->GetService<ps::IAuthService>() : nullptr;
    auth_ = auth;
    if (auth) auth->onLoginSuccess.Connect(this, &Arsenal::OnLoginSuccess);
}

// Runs at each login and replaces both services. Each handler is connected to the newly created
// service and disconnects itself once its result is in.
void Arsenal::OnLoginSuccess() {
    if (!platformService) return;
    saleService = platformService->CreateSaleService();
    if (saleService) saleService->GetOnInitializedSignal().Connect(this, &Arsenal::OnSaleStoreInitialized);
    storeService = platformService->CreateStoreService();
    if (storeService) storeService->GetOnStoreInitializedCallback().Connect(this, &Arsenal::OnStoreInitialized);
}

void Arsenal::OnSaleStoreInitialized(bool status) {
    // A failed status leaves the sale list and its flag as they were. On the first sign-in this
    // means Update never starts the sale pass and the items keep their normal prices.
    if (status && saleService) {
        SaleItems = saleService->GetSaleItems();
        IsSaleStoreInitialized = true;
    }
    if (saleService) saleService->GetOnInitializedSignal().Disconnect(this, &Arsenal::OnSaleStoreInitialized);
}

void Arsenal::OnStoreInitialized(bool status) {
    if (status)
        LoadArsenalItems();
    else
        engine::Debug::LogError("Arsenal : Store Initialization Failed");
    if (storeService) storeService->GetOnStoreInitializedCallback().Disconnect(this, &Arsenal::OnStoreInitialized);
}

// ------------------------------------------------------------------ catalogue

void Arsenal::LoadArsenalItems() {
    if (!storeService) return;
    // A reference into the store service, not a copy, so the service must stay in place while the
    // loop runs.
    const auto& storeItems = storeService->GetStoreItems();
    // A later load (a new sign-in) replaces the lists and earns a sale pass of its own.
    ArsenalItems.clear();
    HonorItems.clear();
    IsSalePriceApplied = false;
    for (const ps::StoreItem& storeItem : storeItems) {
        std::string why;
        auto record = ParseCatalogItemJson(storeItem.JsonData, why);
        if (!record) {
            // One bad record costs only itself: the reason is logged and the rest of the catalogue
            // still loads.
            engine::Debug::LogWarning("Arsenal : catalogue item " + std::to_string(storeItem.ItemId) + " skipped: " + why);
            continue;
        }
        const CustomDataJson& custom = record->CustomData;
        // Release builds hide items that are not marked live; debug builds show them all.
        if (!engine::Debug::isDebugBuild() && !IsItemLiveInProduction(custom)) continue;
        ArsenalItem item;
        item.ItemId = storeItem.ItemId;
        item.Description = record->Description;
        item.Name = record->DisplayName;
        item.ItemType = GetInventoryItemTypeFromString(record->ItemClass);
        item.ItemClassType = GetItemClassType(item.ItemType);
        item.OnPurchase = GetPurchasePathFromCustomData(custom);
        item.ItemImagePath = GetThumbnailImagePath(custom);
        item.LoadoutThumbnail = GetLoadoutThumbnailImagePath(custom);
        item.Showcase = GetShowcaseStringFromCustomData(custom);
        item.Stats = GetStatsFromCustomData(custom);
        item.SubTitle = GetSubtitleFromCustomData(custom);
        item.IsPurchased = false;
        item.JsonData = storeItem.JsonData;
        // The currency codes come from the item's own defaults, and a currency the record does not
        // list gives a price of 0. A record with only "DI" at 50 therefore gets CoinPrice 0 and
        // DiamondPrice 50.
        item.CoinPrice = record->PriceIn(item.CoinCurrencyType, 0.f);
        item.DiamondPrice = record->PriceIn(item.DiamondCurrencyType, 0.f);
        // Not on sale until the sale pass says so: a coin purchase never sends another price as a sale.
        item.DiscountedPrice = -1.f;
        // Each item goes to exactly one list. The shop look-ups never see honor rewards, so these
        // can be obtained only through FakePurchaseItemWithCallback. The item is moved, so it must
        // not be read after the push.
        if (GetIsHonorRewardFromCustomData(custom)) {
            item.IsHonorReward = true;
            HonorItems.push_back(std::move(item));
        } else {
            item.Deeplink = GetDeeplinkFromCustomData(custom);
            item.IsHonorReward = false;
            ArsenalItems.push_back(std::move(item));
        }
    }
    // Stable, so items that share an ItemId keep their catalogue order and look-ups find the first
    // one listed.
    std::stable_sort(ArsenalItems.begin(), ArsenalItems.end(),
                     [](const ArsenalItem& a, const ArsenalItem& b) { return a.ItemId < b.ItemId; });
    // Counted over what the store returned, hidden items included.
    if (!storeItems.empty()) {
        // Raised after sorting, so listeners see finished lists. On the first load IsArsenalLoaded
        // is still false while they run.
        ArsenalLoaded.Invoke();
        IsArsenalLoaded = true;
    }
}

void Arsenal::Update() {
    // Polled each frame because the two results have no fixed order. The flag is set before the
    // pass, so the pass runs once until LoadArsenalItems clears it again.
    if (IsArsenalLoaded && IsSaleStoreInitialized && !IsSalePriceApplied) {
        IsSalePriceApplied = true;
        ChangeArsenalItemPricePerSale();
    }
}

void Arsenal::ChangeArsenalItemPricePerSale() {
    if (SaleItems.empty()) return;
    // Ids already matched by a sale, so that later sale entries do not wipe the price. For item 7
    // and sales 3, 7, 9: entry 3 sets -1, entry 7 sets the sale price and records the id, and
    // entry 9 leaves it alone. If two sales name the same item, the later one wins.
    std::vector<int> onSale;
    for (ArsenalItem& item : ArsenalItems) {
        for (const ps::StoreItem& sale : SaleItems) {
            if (sale.ItemId == item.ItemId) {
                item.DiscountedPrice = GetDiscountedPriceFromSaleData(sale.JsonData);
                onSale.push_back(item.ItemId);
            } else if (std::find(onSale.begin(), onSale.end(), item.ItemId) == onSale.end()) {
                item.DiscountedPrice = -1.f;
            }
        }
    }
    // Also marks owned items and notifies listeners, once per owned id. With no inventory linked
    // it does nothing.
    UpdateArsenalItemsOnInventoryLoaded();
}

// ------------------------------------------------------------------ owned items

void Arsenal::UpdateItemInArsenalItemsList(int itemID) {
    auto it = std::find_if(ArsenalItems.begin(), ArsenalItems.end(), [&](const ArsenalItem& i) { return i.ItemId == itemID; });
    if (it != ArsenalItems.end()) it->IsPurchased = true;
    OnArsenalUpdated.Dispatch();
}

void Arsenal::UpdateArsenalItemsOnInventoryLoaded() {
    // Only ever sets IsPurchased; an item that has left the inventory stays marked until the
    // catalogue is loaded again.
    if (!inventoryObj) return;
    // A copy of the ids: each dispatch may make the inventory change its list.
    std::vector<int> owned;
    for (const InventoryItem& item : inventoryObj->InventoryItems) owned.push_back(item.ItemId);
    for (int id : owned) UpdateItemInArsenalItemsList(id);
}

void Arsenal::OnItemPurchaseSuccess(const ArsenalItem& item) { UpdateItemInArsenalItemsList(item.ItemId); }
void Arsenal::OnItemPurchaseFailure(const ArsenalItem&) {}

// ------------------------------------------------------------------ purchases

const ArsenalItem* Arsenal::FindShopItem(int itemId) const {
    // The pointer refers into ArsenalItems and is valid only until that list is changed, so use it
    // at once and do not store it.
    auto it = std::find_if(ArsenalItems.begin(), ArsenalItems.end(), [&](const ArsenalItem& i) { return i.ItemId == itemId; });
    return it == ArsenalItems.end() ? nullptr : &*it;
}

// Only the ItemId of the caller's item counts. Prices and currency come from the stored entry, so
// an old or altered copy cannot change what is charged. An unknown id is logged and nothing is
// bought.
void Arsenal::PurchaseItem(const ArsenalItem& item, bool usePrimaryCurrency) {
    const ArsenalItem* found = FindShopItem(item.ItemId);
    if (!found) return engine::Debug::LogError("Arsenal : PurchaseItem called with invalid Item");
    TryItemPurchase(*found, nullptr, usePrimaryCurrency);
}

void Arsenal::PurchaseItemWithCallback(const ArsenalItem& item, PurchaseCallback callback) {
    const ArsenalItem* found = FindShopItem(item.ItemId);
    if (!found) return engine::Debug::LogError("Arsenal : PurchaseItemWithCallback called with invalid Item");
    TryItemPurchase(*found, std::move(callback), false);
}

void Arsenal::PurchaseItemByItemId(int ItemId) {
    const ArsenalItem* found = FindShopItem(ItemId);
    if (!found) return engine::Debug::LogError("Arsenal : PurchaseItemByItemId called with invalid ItemId");
    TryItemPurchase(*found, nullptr, false);
}

void Arsenal::PurchaseItemByItemIdAndCallback(int ItemId, PurchaseCallback callback) {
    const ArsenalItem* found = FindShopItem(ItemId);
    if (!found) return engine::Debug::LogError("Arsenal : PurchaseItemByItemIdAndCallback called with invalid ItemId");
    TryItemPurchase(*found, std::move(callback), false);
}

// Searches the honor list alone. An id that is not there is logged and the callback is not called.
void Arsenal::FakePurchaseItemWithCallback(const ArsenalItem& item, PurchaseCallback callback) {
    auto it = std::find_if(HonorItems.begin(), HonorItems.end(), [&](const ArsenalItem& i) { return i.ItemId == item.ItemId; });
    if (it == HonorItems.end())
        return engine::Debug::LogError("Arsenal : FakePurchaseItemWithCallback called with invalid Item");
    TryFakeItemPurchase(*it, std::move(callback));
}

int Arsenal::RoundPrice(float price) {
    if (std::isnan(price)) return 0;
    // nearbyint rounds to nearest with ties to even in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(price));
    // Limits are tested before the cast, because converting an out-of-range floating value to int
    // is undefined. So 2.5 gives 2, 3.5 gives 4, 1e12 gives the largest int and NaN gives 0.
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

void Arsenal::TryItemPurchase(const ArsenalItem& item, PurchaseCallback callback, bool purchaseUsingPrimary) {
    auto analytics = platformService ? platformService->GetService<ps::IAnalyticsService>() : nullptr;
    const std::string signIn = platformService ? ps::ToString(platformService->loginMode()) : "";
    // Diamonds come first, so a sale price affects coin purchases only. In the transaction and
    // acquired events the diamond amount goes in the fourth argument and the coin amount in the
    // fifth, with 0 for the other.
    if (purchaseUsingPrimary) {
        const int price = RoundPrice(item.DiamondPrice);
        if (analytics) {
            analytics->LogPurchaseTransactionBIEvent(signIn, kStoreType, item.Name, price, 0);
            analytics->LogGoldOutBIEvent(item.Name, price);
            analytics->LogItemAcquiredBIEvent(signIn, kStoreType, item.Name, price, 0);
        }
        StartPurchase(item, item.DiamondCurrencyType, price, false, std::move(callback));
    } else if (item.DiscountedPrice != -1.f) {
        const int price = RoundPrice(item.DiscountedPrice);
        if (analytics) {
            analytics->LogPurchaseTransactionBIEvent(signIn, kStoreType, item.Name, 0, price);
            analytics->LogSilverOutBIEvent(item.Name, price);
            analytics->LogItemAcquiredBIEvent(signIn, kStoreType, item.Name, 0, price);
        }
        StartPurchase(item, item.CoinCurrencyType, price, true, std::move(callback));
    } else {
        const int price = RoundPrice(item.CoinPrice);
        if (analytics) {
            analytics->LogPurchaseTransactionBIEvent(signIn, kStoreType, item.Name, 0, price);
            analytics->LogItemAcquiredBIEvent(signIn, kStoreType, item.Name, 0, price);
            analytics->LogSilverOutBIEvent(item.Name, price);
        }
        StartPurchase(item, item.CoinCurrencyType, price, false, std::move(callback));
    }
}

void Arsenal::TryFakeItemPurchase(const ArsenalItem& item, PurchaseCallback callback) {
    StartPurchase(item, kGrantCurrency, 0, false, std::move(callback));
}

void Arsenal::StartPurchase(const ArsenalItem& item, const std::string& currency, int price, bool isSaleItem,
                            PurchaseCallback callback) {
    // The leading :: picks the class, since inside Arsenal the plain name means the method. It
    // must be created as a shared pointer because BeginPurchase calls shared_from_this.
    auto purchase = std::make_shared<::PurchaseItem>(item, currency, price, isSaleItem);
    // Copied out, since the item reference may point into a list that is reloaded before the
    // result arrives.
    const int itemId = item.ItemId;
    // The arsenal may be gone when the result arrives: then only the caller hears it.
    purchase->Callback = [self = engine::Ref<Arsenal>(this), itemId, callback = std::move(callback)](
                             bool status, const std::string& message) {
        // The owned mark and its signal come before the caller's callback, so the callback already
        // sees the updated shop list.
        if (status && self) self->UpdateItemInArsenalItemsList(itemId);
        if (callback) callback(status, message);
    };
    purchase->BeginPurchase();
}

// ------------------------------------------------------------------ CustomData readers

engine::GameObject* Arsenal::LoadTemplateObject(const std::string& path) {
    // Looks the asset up under "templates/" first, so an empty or unknown path gives null without
    // trying to instantiate. The path itself is passed on without that prefix.
    if (path.empty() || engine::Resources::FindAssetPath("templates/" + path).empty()) return nullptr;
    return engine::Instantiate(path);
}

engine::GameObject* Arsenal::GetThumbnailObjectFromCustomData(const CustomDataJson& customData) {
    return LoadTemplateObject(CustomText(customData, "Thumbnail"));
}
engine::GameObject* Arsenal::GetShowcaseObjectFromCustomData(const CustomDataJson& customData) {
    return LoadTemplateObject(CustomText(customData, "Showcase"));
}
engine::GameObject* Arsenal::GetPurchaseObjectFromCustomData(const CustomDataJson& customData) {
    return LoadTemplateObject(CustomText(customData, "OnPurchase"));
}
std::string Arsenal::GetThumbnailFromCustomData(const CustomDataJson& customData) {
    return CustomText(customData, "Thumbnail");
}

bool Arsenal::IsItemLiveInProduction(const CustomDataJson& customData) {
    // Needs the text "true". A JSON boolean reads as empty text through CustomText and so counts
    // as not live.
    return CustomText(customData, "IsItemLive") == "true";
}

bool Arsenal::GetIsHonorRewardFromCustomData(const CustomDataJson& customData) {
    auto it = customData.find("IsHonorReward");
    // Unlike the live mark, this needs a real JSON boolean; the text "true" does not make an item
    // an honor reward.
    return it != customData.end() && it->is_boolean() && it->get<bool>();
}

std::string Arsenal::GetPurchasePathFromCustomData(const CustomDataJson& c) { return CustomText(c, "OnPurchase"); }
std::string Arsenal::GetThumbnailImagePath(const CustomDataJson& c) { return CustomText(c, "Thumbnail"); }
std::string Arsenal::GetLoadoutThumbnailImagePath(const CustomDataJson& c) { return CustomText(c, "LoadoutThumbnail"); }
std::string Arsenal::GetShowcaseStringFromCustomData(const CustomDataJson& c) { return CustomText(c, "Showcase"); }
std::string Arsenal::GetSubtitleFromCustomData(const CustomDataJson& c) { return CustomText(c, "Subtitle"); }
std::string Arsenal::GetDeeplinkFromCustomData(const CustomDataJson& c) { return CustomText(c, "Deeplink"); }

std::optional<InventoryItemStats> Arsenal::GetStatsFromCustomData(const CustomDataJson& customData) {
    auto it = customData.find("Stats");
    // No stats object means no stats at all, while an object with missing or unusable members
    // gives stats with zeros in their place.
    if (it == customData.end() || !it->is_object()) return std::nullopt;
    auto number = [&](const char* key) {
        auto v = it->find(key);
        if (v == it->end() || !v->is_number()) return 0.f;
        const double d = v->get<double>();
        return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : 0.f;
    };
    InventoryItemStats stats;
    stats.Damage = number("Damage");
    stats.Durability = number("Durability");
    if (auto level = it->find("Level"); level != it->end() && level->is_number_integer()) {
        // Unsigned values are compared as unsigned, since one above the signed 64-bit range would
        // turn negative when read as signed. A level of 3000000000 does not fit and stays 0, and
        // so does 2.0, which is not an integer in JSON terms.
        const bool fits = level->is_number_unsigned()
                              ? level->get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int>::max())
                              : level->get<long long>() >= std::numeric_limits<int>::min() &&
                                    level->get<long long>() <= std::numeric_limits<int>::max();
        if (fits) stats.Level = static_cast<int>(level->get<long long>());
    }
    return stats;
}

std::string Arsenal::GetCurrencyTypeFromVirtualCurrencyJson(const std::string& json) {
    // Parsed without exceptions: malformed text yields a value that is not an object and so ends
    // in the empty result.
    const CustomDataJson prices = CustomDataJson::parse(json, nullptr, false);
    if (!prices.is_object() || prices.empty()) return "";
    return prices.begin().key();
}

InventoryItemType Arsenal::GetInventoryItemTypeFromString(const std::string& itemClass) {
    // The first match wins, so the order matters: a class holding both "AXE" and "PIPE" is an axe.
    // Anything unmatched, lowercase "axe" included, becomes a character skin.
    if (Contains(itemClass, "AXE", "Axe")) return InventoryItemType::WEAPON_AXE;
    if (Contains(itemClass, "PIPE", "Pipe")) return InventoryItemType::WEAPON_PIPE;
    if (Contains(itemClass, "CLUB", "Club")) return InventoryItemType::WEAPON_CLUB;
    if (Contains(itemClass, "Deeplink", "DEEPLINK")) return InventoryItemType::DEEPLINK;
    return InventoryItemType::CHARACTER_SKIN;
}

std::string Arsenal::GetItemClassType(InventoryItemType type) {
    switch (type) {
    case InventoryItemType::WEAPON_AXE: return "AXE";
    case InventoryItemType::WEAPON_PIPE: return "PIPE";
    case InventoryItemType::WEAPON_CLUB: return "CLUB";
    case InventoryItemType::DEEPLINK: return "Deeplink";
    case InventoryItemType::CHARACTER_SKIN: return "CHARACTER SKIN";
    }
    return "";
}

float Arsenal::GetDiscountedPriceFromSaleData(const std::string& json) {
    std::string why;
    auto record = ParseCatalogItemJson(json, why);
    if (!record) {
        engine::Debug::LogWarning("Arsenal : a sale item is skipped: " + why);
        // The same marker as for an item without a sale, so a bad sale record leaves the normal
        // coin price in force.
        return -1.f;
    }
    return record->PriceIn("CO", -1.f);
}
