#pragma once
// The add-on's shop model: the purchases a user owns (login reply field 14, text codec
// "<type>,<id>-" per purchase) and the kit's shop settings asset "ShopData".
#include <memory>
#include <string>
#include <vector>

#include "framework/events/Multicast.h"
#include "framework/settings/kv_GunInfo.h"

enum class ShopItemType { Weapon = 0, WeaponCamo = 1, PlayerSkin = 2, PlayerAccesory = 3, None = 99 };

struct kv_ShopPurchase {
    int TypeID = 0;
    int ID = 0;
    bool operator==(const kv_ShopPurchase&) const = default;
};

struct kv_ShopItemData {
    std::string Name;
    int Price = 0;
    ShopItemType Type = ShopItemType::None;
    int ID = 0;
    kv_GunInfo GunInfo;
};

struct ShopCategoryInfo {
    std::string Name;
    ShopItemType itemType = ShopItemType::None;
};

class kv_ShopUserData {
public:
    std::string PurchasesSource;
    std::vector<kv_ShopPurchase> ShopPurchases;

    // Takes field 14 of a split login reply; fewer than 15 fields leave the record empty
    // (false).
    bool GetInfo(const std::vector<std::string>& data);
    bool isItemPurchase(ShopItemType typeID, int ID) const;
    bool isItemPurchase(const kv_ShopItemData& data) const { return isItemPurchase(data.Type, data.ID); }
    void AddPurchase(const kv_ShopPurchase& purchase) { ShopPurchases.push_back(purchase); }
};

class kv_ShopData {
public:
    enum class ShopPaymentTypes { Paypal = 0, StoreIAP = 1, Steam = 2, Other = 3 };
    struct ShopVirtualCoins {
        std::string Name;
        std::string ID;
        int Amount = 0;
        float Price = 0.f;
        std::string priceString;
        std::string PriceString() const;
    };

    ShopPaymentTypes ShopPayment = ShopPaymentTypes::StoreIAP;
    std::vector<ShopVirtualCoins> CoinsPacks;
    std::vector<ShopCategoryInfo> categorys;
    bool ShowFreeItems = true;
    bool randomizeItemsInShop = true;
    bool purchaseOverrideLevelLock = true;
    Velqo::Framework::Events::Multicast<std::string, std::string> onPurchaseComplete;
    Velqo::Framework::Events::Multicast<> onPurchaseFailed;

    // "ShopData" from the resources, once; null when there is none.
    static kv_ShopData* Instance();
    static std::string CompilePurchases(const std::vector<kv_ShopPurchase>& purchases);
    // Pieces without a "," or with a number that does not parse are skipped with a warning.
    static std::vector<kv_ShopPurchase> DecompilePurchases(const std::string& line);
    void FireOnPurchaseComplete(const std::string& productID, const std::string& receipt);
    void FirePurchaseFailed();
};

void RegisterShopDataTypes();
