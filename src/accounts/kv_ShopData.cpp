#include "accounts/kv_ShopData.h"

#include <algorithm>
#include <sstream>

#include "accounts/kv_DataBaseUtils.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

namespace {
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, sep)) out.push_back(piece);
    // getline drops an empty last piece, so it is added by hand: "0,3-" gives "0,3" and "". Empty
    // text gives no pieces.
    if (!text.empty() && text.back() == sep) out.emplace_back();
    return out;
}
} // namespace

bool kv_ShopUserData::GetInfo(const std::vector<std::string>& data) {
    if (data.size() < 15) return false;
    // The raw text is kept beside the parsed list, and a later reply replaces both.
    PurchasesSource = data[14];
    ShopPurchases = kv_ShopData::DecompilePurchases(PurchasesSource);
    return true;
}

// Type and ID must both match, so owning weapon 3 does not mean owning camo 3.
bool kv_ShopUserData::isItemPurchase(ShopItemType typeID, int ID) const {
    const int type = static_cast<int>(typeID);
    return std::any_of(ShopPurchases.begin(), ShopPurchases.end(),
                       [&](const kv_ShopPurchase& p) { return p.TypeID == type && p.ID == ID; });
}

// A text set in the asset wins over the number. Otherwise default stream formatting applies,
// without a currency sign or padding: 4.99 gives "4.99" and 5.0 gives "5".
std::string kv_ShopData::ShopVirtualCoins::PriceString() const {
    if (!priceString.empty()) return priceString;
    std::ostringstream out;
    out << Price;
    return out.str();
}

kv_ShopData* kv_ShopData::Instance() {
    static std::shared_ptr<kv_ShopData> held;
    if (!held) {
        RegisterShopDataTypes();
        // The path is looked up first, so a project without this asset gets null without a load
        // attempt. The lookup is repeated on later calls until a load succeeds.
        if (!engine::Resources::FindAssetPath("ShopData").empty()) held = engine::Resources::Load<kv_ShopData>("ShopData");
    }
    return held.get();
}

// Each record ends with "-", the last one included: {0,3} and {1,7} become "0,3-1,7-", and an
// empty list becomes "". Both numbers must be non-negative, since a minus sign would read as the
// end of a record.
std::string kv_ShopData::CompilePurchases(const std::vector<kv_ShopPurchase>& purchases) {
    std::string line;
    for (const kv_ShopPurchase& p : purchases) line += std::to_string(p.TypeID) + "," + std::to_string(p.ID) + "-";
    return line;
}

std::vector<kv_ShopPurchase> kv_ShopData::DecompilePurchases(const std::string& line) {
    std::vector<kv_ShopPurchase> out;
    for (const std::string& piece : Split(line, '-')) {
        // The closing "-" leaves an empty last piece, which is normal and so passes without a
        // warning.
        if (piece.empty()) continue;
        const auto comma = piece.find(',');
        const auto type = comma == std::string::npos ? std::nullopt : kv_DataBaseUtils::TryParseInt(piece.substr(0, comma));
        const auto id = comma == std::string::npos ? std::nullopt : kv_DataBaseUtils::TryParseInt(piece.substr(comma + 1));
        // One bad record does not lose the others. The type is not compared with ShopItemType, so
        // unknown numbers are kept as they are.
        if (!type || !id) {
            engine::Debug::LogWarning("Skipped a shop purchase that is not \"<type>,<id>\": " + piece);
            continue;
        }
        out.push_back({*type, *id});
    }
    return out;
}

void kv_ShopData::FireOnPurchaseComplete(const std::string& productID, const std::string& receipt) {
    if (onPurchaseComplete.Count() > 0) onPurchaseComplete.Invoke(productID, receipt);
}

void kv_ShopData::FirePurchaseFailed() {
    if (onPurchaseFailed.Count() > 0) onPurchaseFailed.Invoke();
}

// The strings are the names the asset uses for enum values and fields. The two purchase events
// have no entry, so they are connected in code and not from the asset.
void RegisterShopDataTypes() {
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterEnum<ShopItemType>({{"Weapon", ShopItemType::Weapon},
                                  {"WeaponCamo", ShopItemType::WeaponCamo},
                                  {"PlayerSkin", ShopItemType::PlayerSkin},
                                  {"PlayerAccesory", ShopItemType::PlayerAccesory},
                                  {"None", ShopItemType::None}});
    using P = kv_ShopData::ShopPaymentTypes;
    r.RegisterEnum<P>({{"Paypal", P::Paypal}, {"StoreIAP", P::StoreIAP}, {"Steam", P::Steam}, {"Other", P::Other}});
    using C = kv_ShopData::ShopVirtualCoins;
    r.RegisterStruct<C>("ShopVirtualCoins")
        .Field("Name", &C::Name)
        .Field("ID", &C::ID)
        .Field("Amount", &C::Amount)
        .Field("Price", &C::Price)
        .Field("priceString", &C::priceString);
    r.RegisterStruct<ShopCategoryInfo>("ShopCategoryInfo")
        .Field("Name", &ShopCategoryInfo::Name)
        .Field("itemType", &ShopCategoryInfo::itemType);
    using S = kv_ShopData;
    r.RegisterStruct<S>("kv_ShopData")
        .Field("ShopPayment", &S::ShopPayment)
        .Field("CoinsPacks", &S::CoinsPacks)
        .Field("categorys", &S::categorys)
        .Field("ShowFreeItems", &S::ShowFreeItems)
        .Field("randomizeItemsInShop", &S::randomizeItemsInShop)
        .Field("purchaseOverrideLevelLock", &S::purchaseOverrideLevelLock);
}
