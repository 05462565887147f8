/*
 * Sells coin packs through the store module and turns validated receipts into coins. Initialize
 * empties the catalogue and fetches it; the answer fills catalog_ and starts the store module,
 * whose controller arrives in OnInitialized. A delivered purchase goes from ProcessPurchase to
 * ValidatePurchase, and the back end's answers carry it on to Credit and then Settle. The note of
 * owed coins, kept by order id, ties validation to crediting across runs, so it must be written
 * before the credit is requested and removed once that succeeds.
 */
#include "services/InAppPurchaseService.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "framework/events/EventManager.h"
#include "platform/protected/ProtectedPrefs.h"
#include "services/BackendCall.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "services/StoreServices.h"

namespace Velqo::Framework::PlatformServices {

namespace pur = platform::purchasing;
namespace be = platform::backend;

namespace {

constexpr const char* kService = "PlatformServices :: InAppPurchaseService : ";
constexpr const char* kValidation = "PlatformServicecs :: InAppPurchaseService : ";
// The coins owed for a validated receipt whose credit has not gone through, by order id.
constexpr const char* kOwedPrefix = "IAPCreditOwed.";

// Parsing runs with exceptions off, so malformed text comes back as a discarded value and ends as
// none. Valid JSON of another kind, such as "[1]", is none too, so callers can look up members
// straight away.
std::optional<nlohmann::json> Object(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// Accepts strings only, so a number 5 does not pass as "5". `out` is left untouched on failure.
bool Text(const nlohmann::json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// The whole text must be one positive int: "500" gives 500, while "500x", "0" and a number too
// large for int give none, as does a missing note.
std::optional<int> Owed(const std::string& orderId) {
    auto text = platform::ProtectedPrefs::GetString(kOwedPrefix + orderId);
    if (!text) return std::nullopt;
    int coins = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), coins);
    if (ec != std::errc() || end != text->data() + text->size() || coins <= 0) return std::nullopt;
    return coins;
}

} // namespace

std::optional<int> CoinsOf(const StoreProduct& product) {
    auto json = Object(product.CustomData);
    if (!json) return std::nullopt;
    auto co = json->find("CO");
    if (co == json->end() || !co->is_number_integer()) return std::nullopt;
    // Read wide so that the range is checked before narrowing: 3000000000 is refused instead of
    // turning into some other int.
    const long long v = co->get<long long>();
    if (v <= 0 || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<int> PriceInCents(const std::string& text) {
    // Without a dot, substr(0, npos) takes the whole text. With several, the rest lands in
    // `fraction` and fails the digit test, so "1.2.3" is none.
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // Empty text passes this test, which is why the condition below checks for emptiness
    // separately: ".5" and "2." are both refused.
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (whole.empty() || !digits(whole) || !digits(fraction) || (dot != std::string::npos && fraction.empty()))
        return std::nullopt;
    long long cents = 0;
    for (char c : whole) {
        cents = cents * 10 + (c - '0');
        // Checked at every digit, so a long number cannot overflow the sum. The limit is 21474836
        // whole units; "21474836.47" still fits as 2147483647, and "21474836.48" is caught by the
        // last check.
        if (cents > std::numeric_limits<int>::max() / 100) return std::nullopt;
    }
    cents *= 100;
    // A single decimal counts as tenths: "1.5" becomes 100 + 50 = 150.
    if (fraction.size() > 0) cents += (fraction[0] - '0') * 10;
    if (fraction.size() > 1) cents += fraction[1] - '0';
    if (cents > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(cents);
}

// Unpacks three layers, since Payload is a string holding JSON and its "json" member is again a
// string holding JSON. The inner text is kept unparsed beside the parsed fields because the
// signature belongs to that exact text.
std::optional<GooglePurchase> GooglePurchase::FromJson(const std::string& text) {
    auto receipt = Object(text);
    GooglePurchase out;
    if (!receipt || !Text(*receipt, "Store", out.Store) || !Text(*receipt, "TransactionID", out.TransactionID) ||
        !Text(*receipt, "Payload", out.Payload))
        return std::nullopt;
    auto payload = Object(out.Payload);
    if (!payload || !Text(*payload, "json", out.PayloadData.json) ||
        !Text(*payload, "signature", out.PayloadData.signature))
        return std::nullopt;
    auto data = Object(out.PayloadData.json);
    JsonData& d = out.PayloadData.JsonData;
    if (!data || !Text(*data, "orderId", d.orderId) || !Text(*data, "packageName", d.packageName) ||
        !Text(*data, "productId", d.productId) || !Text(*data, "purchaseToken", d.purchaseToken))
        return std::nullopt;
    auto time = data->find("purchaseTime");
    auto state = data->find("purchaseState");
    if (time == data->end() || !time->is_number_integer() || state == data->end() || !state->is_number_integer())
        return std::nullopt;
    const long long s = state->get<long long>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return std::nullopt;
    d.purchaseTime = time->get<long long>();
    d.purchaseState = static_cast<int>(s);
    return out;
}

// --- InAppPurchaseService

void InAppPurchaseService::Initialize() {
    // The fetch appends to the catalogue, so without this a second Initialize would list the packs
    // twice.
    catalog_.clear();
    FetchPurchaseableItems();
}

bool InAppPurchaseService::PurchaseItem(const std::string& productId) {
    if (!_storeController) {
        engine::Debug::LogError(kService + std::string("PurchaseItem : the store is not ready; ") + productId +
                                " is not bought");
        return false;
    }
    _storeController->InitiatePurchase(productId);
    // True means only that the purchase was started; its outcome comes later through
    // ProcessPurchase or OnPurchaseFailed.
    return true;
}

std::string InAppPurchaseService::GetLocalizedPrice(const std::string& productID) {
    if (!_storeController) {
        // Has no effect while the catalogue is still empty; the fetch's answer starts the set-up
        // itself.
        InitializePurchasing();
        return "";
    }
    const pur::Product* p = _storeController->WithID(productID);
    if (!p) return "";
    engine::Debug::Log("ISO CODE : " + p->metadata.isoCurrencyCode);
    return p->metadata.localizedPriceString;
}

std::string InAppPurchaseService::GetCurrencyCode(const std::string& productID) {
    if (!_storeController) {
        InitializePurchasing();
        return "";
    }
    const pur::Product* p = _storeController->WithID(productID);
    return p ? p->metadata.isoCurrencyCode : "";
}

void InAppPurchaseService::InitializePurchasing() {
    if (catalog_.empty()) return;
    pur::ConfigurationBuilder builder;
    // Consumable, so that the same pack can be bought again. The catalogue id doubles as the
    // Google Play id.
    for (const StoreProduct& p : catalog_)
        builder.AddProduct(p.Id, pur::ProductType::Consumable, {{pur::kGooglePlay, p.Id}});
    // Shares ownership with the service while pointing at its listener base, so no second owner
    // could delete it. The service must already be held by a shared_ptr, or shared_from_this
    // throws.
    std::shared_ptr<IStoreListener> listener(shared_from_this(), static_cast<IStoreListener*>(this));
    pur::InAppPurchasing::Get().Initialize(listener, builder);
}

void InAppPurchaseService::OnInitialized(std::shared_ptr<pur::IStoreController> controller) {
    // Stored before the dispatch, so handlers of the event can already ask for prices.
    _storeController = std::move(controller);
    Events::EventManager<>::Dispatch(InAppPurchaseEvents::STORE_INITIALIZED);
}

void InAppPurchaseService::OnInitializeFailed(pur::InitializationFailureReason error) {
    engine::Debug::LogError(kService + std::string("StoreInitializationFail : ") + pur::ToString(error));
    // The cases differ only in what they log. No controller is set here, so a later price or
    // currency query can start the set-up again.
    switch (error) {
    case pur::InitializationFailureReason::PurchasingUnavailable: engine::Debug::Log("Billing disabled!"); break;
    case pur::InitializationFailureReason::NoProductsAvailable:
        engine::Debug::Log("No products available for purchase!");
        break;
    case pur::InitializationFailureReason::AppNotKnown:
        engine::Debug::LogError("Is your App correctly uploaded on the relevant publisher console?");
        break;
    }
}

pur::PurchaseProcessingResult InAppPurchaseService::ProcessPurchase(const pur::PurchaseEventArgs& e) {
    ValidatePurchase(e);
    engine::Debug::Log(kValidation + std::string("ProcessPurchase"));
    // Confirmed once validated and credited (or refused for good), not now.
    return pur::PurchaseProcessingResult::Pending;
}

void InAppPurchaseService::OnPurchaseFailed(const pur::Product&, pur::PurchaseFailureReason reason) {
    engine::Debug::LogError(kService + std::string("OnPurchaseFailed : ") + pur::ToString(reason));
    Events::EventManager<>::Dispatch(InAppPurchaseEvents::STORE_PURCHASEFAILED);
}

// --- BackendInAppPurchaseService

void BackendInAppPurchaseService::FetchPurchaseableItems() {
    // The answer may arrive after the service is gone; a weak pointer lets it be dropped without
    // keeping the service alive.
    std::weak_ptr<BackendInAppPurchaseService> self = WeakSelf(this);
    auto onError = [](const be::BackendError& e) {
        engine::Debug::LogError(kService + std::string("FetchPurchaseableItems : ") + e.GenerateErrorReport());
    };
    WithBackend(
        [&](be::IBackendClient& client) {
            client.GetCatalogItems(
                {""},
                [self](const be::GetCatalogItemsResult& r) {
                    auto s = self.lock();
                    if (!s) return;
                    for (const be::CatalogItem& item : r.Catalog) {
                        // Stays empty for an item without an "RM" price; such an item is listed
                        // all the same.
                        std::string price;
                        for (const auto& [code, amount] : item.VirtualCurrencyPrices)
                            if (code == "RM") price = std::to_string(amount);
                        s->catalog_.push_back({item.ItemId, item.DisplayName, price, item.CustomData});
                    }
                    // Must follow the loop, because the builder takes the products from the
                    // catalogue as it stands at this call.
                    s->InitializePurchasing();
                },
                onError);
        },
        onError);
}

void BackendInAppPurchaseService::ValidatePurchase(const pur::PurchaseEventArgs& e) {
    // A copy, since the answers below use the product after this call has returned.
    const pur::Product product = e.purchasedProduct;
    const std::string failure = kValidation + std::string("OnPurchaseValidationFailure");
    auto receipt = GooglePurchase::FromJson(product.receipt);
    if (!receipt) {
        // It can never validate: settled so it does not block the product.
        engine::Debug::LogError(failure + " : the receipt cannot be read; no coins");
        Settle(product);
        return;
    }
    const JsonData& data = receipt->PayloadData.JsonData;
    auto pack = std::find_if(catalog_.begin(), catalog_.end(), [&](const StoreProduct& p) { return p.Id == data.productId; });
    // An unknown product and a pack without a usable coin count both end as none. The purchase is
    // not settled then, so a delivery under a later catalogue can still be credited.
    const std::optional<int> coins = pack == catalog_.end() ? std::nullopt : CoinsOf(*pack);
    if (!coins) {
        engine::Debug::LogError(failure + " : " + data.productId +
                                " is not a coin pack with a whole \"CO\"; the purchase stays with the store");
        return;
    }
    // Prefers the store's current listing of the receipt's product, and falls back to the
    // delivered product's own data when there is no controller or no such listing.
    const pur::Product* listed = _storeController ? _storeController->WithID(data.productId) : nullptr;
    const pur::ProductMetadata& metadata = listed ? listed->metadata : product.metadata;
    const std::optional<int> cents = PriceInCents(metadata.localizedPrice);
    if (!cents) {
        engine::Debug::LogError(failure + " : the store's price of " + data.productId +
                                " is not a decimal number; the purchase stays with the store");
        return;
    }
    std::weak_ptr<BackendInAppPurchaseService> self = WeakSelf(this);
    const std::string order = data.orderId;
    const int amount = *coins;
    auto onError = [self, product, order, amount, failure](const be::BackendError& err) {
        auto s = self.lock();
        if (!s) return;
        // Suppose a 500-coin pack was validated, "500" was noted and the credit failed. The next
        // delivery is refused as used, Owed finds 500, and Credit runs again with the noted
        // amount, whatever the catalogue says now.
        if (err.Error == be::ErrorCode::ReceiptAlreadyUsed)
            if (const std::optional<int> owed = Owed(order)) {
                s->Credit(product, order, *owed); // validated before; its credit had not gone through
                return;
            }
        // Other errors, including the ServiceUnavailable that WithBackend posts without a client,
        // may pass, so they leave the purchase pending.
        const bool final = err.Error == be::ErrorCode::InvalidReceipt || err.Error == be::ErrorCode::ReceiptAlreadyUsed;
        engine::Debug::LogError(failure + " : " + err.GenerateErrorReport() +
                                (final ? "; no coins" : "; the purchase stays with the store"));
        if (final) s->Settle(product);
    };
    // The purchase data goes out as received; writing it anew from the parsed fields could change
    // the text and break its signature.
    const be::ValidateGooglePlayPurchaseRequest request{metadata.isoCurrencyCode, *cents, receipt->PayloadData.json,
                                                        receipt->PayloadData.signature};
    WithBackend(
        [&](be::IBackendClient& client) {
            client.ValidateGooglePlayPurchase(
                request,
                [self, product, order, amount](const be::ValidateGooglePlayPurchaseResult&) {
                    auto s = self.lock();
                    if (!s) return;
                    engine::Debug::Log(kValidation + std::string("OnPurchaseValidationSuccess"));
                    // Must come before Credit: if the run ended between the two, the receipt would
                    // already be used and nothing would tell that coins are owed.
                    platform::ProtectedPrefs::SetString(kOwedPrefix + order, std::to_string(amount));
                    s->Credit(product, order, amount);
                },
                onError);
        },
        onError);
}

// Serves both a fresh validation and an owed note. A failure leaves note and purchase in place, so
// the next delivery tries again.
void BackendInAppPurchaseService::Credit(const pur::Product& product, const std::string& order, int coins) {
    std::weak_ptr<BackendInAppPurchaseService> self = WeakSelf(this);
    auto onError = [coins](const be::BackendError& e) {
        engine::Debug::LogError(kService + std::string("crediting ") + std::to_string(coins) + " coins failed: " +
                                e.GenerateErrorReport() + "; the purchase stays with the store");
    };
    WithBackend(
        [&](be::IBackendClient& client) {
            client.AddUserVirtualCurrency(
                {"CO", coins},
                [self, product, order, coins](const be::ModifyUserVirtualCurrencyResult&) {
                    // Done before the check on the service, because the coins are credited even if
                    // it is gone. A note left behind would credit the order again at its next
                    // delivery; without it, that delivery is refused as used and merely settled.
                    platform::ProtectedPrefs::DeleteKey(kOwedPrefix + order);
                    auto s = self.lock();
                    if (!s) return;
                    s->Settle(product);
                    Events::EventManager<>::Dispatch(InAppPurchaseEvents::STORE_PURCHASESUCCESSFUL);
                    if (auto* facade = PlatformServices::Instance())
                        if (auto analytics = facade->Analytics()) analytics->LogGoldInBIEvent("store", coins);
                    CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
                },
                onError);
        },
        onError);
}

// Without a controller nothing is confirmed, and the purchase stays pending with the module.
void BackendInAppPurchaseService::Settle(const pur::Product& product) {
    if (_storeController) _storeController->ConfirmPendingPurchase(product);
}

} // namespace Velqo::Framework::PlatformServices
