#pragma once
// Stand-in of the in-app purchasing module and the phone's store behind it. The game
// configures products, initialises the module with its store listener and starts
// purchases through the store controller; every answer arrives on a later frame.
//
// The store signs each purchase as the phone's store does: the purchase data (JSON) is
// signed with RSA-SHA256 under the store's key, and the unified receipt carries the data
// and its Base64 signature. The key is a setting (SetSigningKey); without one the store
// makes its own pair at the first purchase, and SigningPublicKey() hands out its public
// half for the back end's configuration.
//
// A purchase the listener answers Pending stays with the store until ConfirmPendingPurchase;
// such purchases are delivered again after each later initialisation, as the store does on
// the next start of the app. Nothing here logs: receipts are credentials of the purchase.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::purchasing {

enum class ProductType { Consumable, NonConsumable, Subscription };
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown
};
const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);
enum class PurchaseProcessingResult { Complete, Pending };

// The store's name in receipts and in store-specific ids.
constexpr const char* kGooglePlay = "GooglePlay";

// What the store lists for a product: the price as decimal text ("0.99") and as shown.
struct ProductMetadata {
    std::string localizedPriceString;
    std::string localizedPrice;
    std::string localizedTitle;
    std::string isoCurrencyCode;
};

struct ProductDefinition {
    std::string id;
    std::string storeSpecificId;
    ProductType type = ProductType::Consumable;
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    // Of the purchase being delivered; empty otherwise.
    std::string receipt;
    std::string transactionID;
};

class IStoreController {
public:
    virtual ~IStoreController() = default;
    virtual const std::vector<Product>& products() const = 0;
    // None for an id not configured.
    virtual const Product* WithID(const std::string& id) const = 0;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

struct PurchaseEventArgs {
    Product purchasedProduct;
};

class IStoreListener {
public:
    virtual ~IStoreListener() = default;
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    virtual void OnInitialized(std::shared_ptr<IStoreController> controller) = 0;
};

class ConfigurationBuilder {
public:
    // `ids`: store name -> the product's id in that store.
    ConfigurationBuilder& AddProduct(const std::string& id, ProductType type,
                                     const std::map<std::string, std::string>& ids = {});
    const std::vector<ProductDefinition>& products() const { return products_; }

private:
    std::vector<ProductDefinition> products_;
};

// A store listing: the product's price and title in the phone's store.
struct Listing {
    std::string storeSpecificId;
    std::string price; // decimal text, "0.99"
    std::string isoCurrencyCode = "USD";
    std::string title;
};

class InAppPurchasing {
public:
    static InAppPurchasing& Get();
    // Forgets listings, purchases, key, faults and records (tests).
    static void Reset();

    // Answers on a later frame: OnInitialized, then every purchase still pending, or
    // OnInitializeFailed. The listener is held weakly.
    void Initialize(std::weak_ptr<IStoreListener> listener, const ConfigurationBuilder& builder);

    // the phone's store
    void SetListing(const Listing& listing);
    // The listings of a JSON text {"Listings": [{"StoreSpecificId", "Price" (decimal text),
    // "IsoCurrencyCode", "Title"}]}; entries not well formed are left out and named in the
    // answer, which is "" when every entry was read.
    std::string LoadListings(const std::string& jsonText);
    std::string packageName = "com.velqo.brawler";
    // False when the text is not an RSA private key in PEM form.
    bool SetSigningKey(const std::string& privateKeyPem);
    // "" when no key could be made.
    std::string SigningPublicKey();

    // test controls
    std::optional<InitializationFailureReason> initializeFailure;
    // Fails the next purchase with this reason (then clears).
    std::optional<PurchaseFailureReason> nextPurchaseFailure;
    std::vector<std::string> calls;
    struct Pending {
        std::string productId;
        std::string transactionID;
        std::string receipt;
    };
    const std::vector<Pending>& PendingPurchases() const { return pending_; }
    int Confirmed() const { return confirmed_; }

private:
    class Controller;
    friend class Controller;
    std::optional<Product> Purchase(const Product& product);

    std::map<std::string, Listing> listings_;
    std::string privateKey_, publicKey_;
    std::vector<Pending> pending_;
    int confirmed_ = 0;
    long long orderSeq_ = 0;
    std::shared_ptr<Controller> controller_;
};

} // namespace platform::purchasing
