#pragma once
// One item of the store catalogue as the front end shows and sells it, and the stats an
// item carries. The item kinds are the player's InventoryItemType (its skins read them).
#include <optional>
#include <string>

#include "player/PlayerHooks.h"

struct InventoryItemStats {
    int Level = 0;
    float Damage = 0.f;
    float Durability = 0.f;
};

struct ArsenalItem {
    int ItemId = 0;
    std::string Name;
    InventoryItemType ItemType = InventoryItemType::CHARACTER_SKIN;
    std::string SubTitle;
    std::string Description;
    float CoinPrice = 0.f;
    float DiamondPrice = 0.f;
    // The sale price in coins; -1: not on sale.
    float DiscountedPrice = -1.f;
    std::string DiamondCurrencyType = "DI";
    std::string CoinCurrencyType = "CO";
    std::string ItemImagePath;
    std::string LoadoutThumbnail;
    std::string Showcase;
    std::string OnPurchase;
    std::optional<InventoryItemStats> Stats;
    bool IsPurchased = false;
    bool IsHonorReward = false;
    std::string JsonData;
    std::string ItemClassType;
    std::string Deeplink;
};
