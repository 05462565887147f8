#pragma once
// The back end's item economy as its client library hands it over: catalogues of items by
// catalogue version, stores (a catalogue's items at other prices), the items a player owns
// and the player's virtual-currency balances. Records keep the client library's field names,
// and ToJson writes them with those names (the game keeps the JSON as an item's data).
#include <string>
#include <utility>
#include <vector>

namespace platform::backend {

// Currency code -> amount, in the order the back end lists them (the first one matters to readers).
using CurrencyPrices = std::vector<std::pair<std::string, int>>;

struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string Description;
    CurrencyPrices VirtualCurrencyPrices;
    // The title's own data for the item: text, by convention a JSON object.
    std::string CustomData;
};

// An item of a store: a catalogue item at the store's prices.
struct StoreEntry {
    std::string ItemId;
    CurrencyPrices VirtualCurrencyPrices;
};

// One owned instance of a catalogue item.
struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string PurchaseDate; // UTC, ISO 8601
    std::string UnitCurrency;
    int UnitPrice = 0;
};

struct GetCatalogItemsRequest {
    std::string CatalogVersion; // "" reads the title's primary catalogue
};
struct GetCatalogItemsResult {
    std::vector<CatalogItem> Catalog;
};

struct GetStoreItemsRequest {
    std::string CatalogVersion;
    std::string StoreId;
};
struct GetStoreItemsResult {
    std::string CatalogVersion;
    std::string StoreId;
    std::vector<StoreEntry> Store;
};

// For the signed-in player.
struct GetUserInventoryRequest {};
struct GetUserInventoryResult {
    std::vector<ItemInstance> Inventory; // in the order they were acquired
    std::vector<std::pair<std::string, int>> VirtualCurrency; // code -> balance, by code
};

// Buys one item for the signed-in player. The price must be the item's listed price in
// that currency: the store's when a store id is given, else the catalogue's.
struct PurchaseItemRequest {
    std::string CatalogVersion;
    std::string ItemId;
    std::string VirtualCurrency;
    int Price = 0;
    std::string StoreId; // "" for none
};
struct PurchaseItemResult {
    std::vector<ItemInstance> Items;
};

struct AddUserVirtualCurrencyRequest {
    std::string VirtualCurrency;
    int Amount = 0; // above 0
};
struct SubtractUserVirtualCurrencyRequest {
    std::string VirtualCurrency;
    int Amount = 0; // above 0; never more than the balance
};
struct ModifyUserVirtualCurrencyResult {
    std::string PlayerId;
    std::string VirtualCurrency;
    int BalanceChange = 0;
    int Balance = 0;
};

// The client library's JSON of each record (members in the order above).
std::string ToJson(const CatalogItem& item);
std::string ToJson(const StoreEntry& item);
std::string ToJson(const ItemInstance& item);

} // namespace platform::backend
