/*
 * Plays the part of a phone store in memory, from product listings to signed receipts. Initialize
 * joins the configured products with the listings and queues an answer that installs a Controller,
 * tells the listener and delivers the purchases still in pending_. The Controller queues each
 * purchase; Purchase signs it and records it in pending_, and Deliver passes it to the listener.
 * An entry leaves pending_ through ConfirmPendingPurchase or Reset. Listings have to be set before
 * Initialize, because each Controller keeps the products as they were joined at that moment.
 */
#include "platform/purchasing/InAppPurchasing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/AnswerQueue.h"
#include "platform/security/Cipher.h"

namespace platform::purchasing {

namespace {

// Answers go through this queue, so a listener is not called back from inside its own call to
// Initialize or InitiatePurchase.
void Later(std::function<void()> answer) { backend::AnswerQueue::Get().Post(std::move(answer)); }

std::string Hex(const security::Bytes& bytes) {
    std::string out;
    // Two hex digits and the terminator. The %02x keeps a leading zero, so byte 10 becomes "0a"
    // and the output is always twice as long as the input.
    char buf[3];
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

long long NowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

const char* ToString(InitializationFailureReason reason) {
    switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown: return "AppNotKnown";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "Unknown";
}

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type,
                                                       const std::map<std::string, std::string>& ids) {
    // Without an entry for this store the product's own id serves as its store id. Ids are not
    // checked for duplicates; WithID returns the first match.
    auto it = ids.find(kGooglePlay);
    products_.push_back({id, it != ids.end() ? it->second : id, type});
    return *this;
}

// The store controller of one initialisation.
class InAppPurchasing::Controller : public IStoreController, public std::enable_shared_from_this<Controller> {
public:
    // The listener is held weakly, so the controller does not keep the game's object alive. The
    // products are this controller's own copy, and later calls to SetListing do not alter them.
    Controller(InAppPurchasing& module, std::weak_ptr<IStoreListener> listener, std::vector<Product> products)
        : module_(module), listener_(std::move(listener)), products_(std::move(products)) {}

    const std::vector<Product>& products() const override { return products_; }
    const Product* WithID(const std::string& id) const override {
        // The pointer leads into products_, which does not change after construction, so it holds
        // for as long as the controller lives.
        auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.definition.id == id; });
        return it == products_.end() ? nullptr : &*it;
    }

    void InitiatePurchase(const std::string& productId) override {
        module_.calls.push_back("InitiatePurchase(" + productId + ")");
        // The queued answer holds the controller weakly. If the controller or the listener is gone
        // when it runs, the purchase is dropped without an answer and without an entry in
        // pending_.
        std::weak_ptr<Controller> self = weak_from_this();
        Later([self, productId] {
            auto c = self.lock();
            if (!c) return;
            auto listener = c->listener_.lock();
            if (!listener) return;
            InAppPurchasing& m = c->module_;
            const Product* known = c->WithID(productId);
            // An unknown id gets a bare product with availableToPurchase false. The listener then
            // has a product to look at, and the check below turns it into ProductUnavailable.
            Product product = known ? *known : Product{{productId, productId, ProductType::Consumable}, {}, false, {}, {}};
            // The injected failure is taken and cleared in one step, ahead of the other checks. It
            // therefore wins over them, and is used up even by a purchase that would have failed
            // anyway.
            std::optional<PurchaseFailureReason> failure = std::exchange(m.nextPurchaseFailure, std::nullopt);
            if (!failure && !product.availableToPurchase) failure = PurchaseFailureReason::ProductUnavailable;
            // A product with an unconfirmed purchase cannot be bought again until that purchase is
            // confirmed.
            if (!failure && std::any_of(m.pending_.begin(), m.pending_.end(),
                                        [&](const Pending& p) { return p.productId == productId; }))
                failure = PurchaseFailureReason::ExistingPurchasePending;
            // Purchase adds to pending_, so it runs only when no check has failed. An empty result
            // means that key, token or signature could not be made, and is reported as Unknown.
            std::optional<Product> bought = failure ? std::nullopt : m.Purchase(product);
            if (!failure && !bought) failure = PurchaseFailureReason::Unknown;
            if (failure) {
                listener->OnPurchaseFailed(product, *failure);
                return;
            }
            c->Deliver(*listener, *bought);
        });
    }

    void ConfirmPendingPurchase(const Product& product) override {
        module_.calls.push_back("ConfirmPendingPurchase(" + product.definition.id + ")");
        auto& pending = module_.pending_;
        // The match is on the transaction, not the product. Confirming the same purchase twice
        // finds nothing the second time, so confirmed_ counts each one once.
        auto it = std::find_if(pending.begin(), pending.end(),
                               [&](const Pending& p) { return p.transactionID == product.transactionID; });
        if (it == pending.end()) return;
        pending.erase(it);
        ++module_.confirmed_;
    }

    // Hands a purchase to the listener; a Complete answer confirms it at once.
    void Deliver(IStoreListener& listener, const Product& product) {
        // The purchase is already in pending_ at this point, so an answer of Pending needs no
        // further step.
        if (listener.ProcessPurchase({product}) == PurchaseProcessingResult::Complete) ConfirmPendingPurchase(product);
    }

    std::weak_ptr<IStoreListener> listener() const { return listener_; }

private:
    InAppPurchasing& module_;
    std::weak_ptr<IStoreListener> listener_;
    std::vector<Product> products_;
};

InAppPurchasing& InAppPurchasing::Get() {
    static InAppPurchasing module;
    return module;
}

void InAppPurchasing::Reset() {
    // The module is a single static object, so its members are cleared one by one; a new member
    // that holds state has to be added here too.
    InAppPurchasing& m = Get();
    m.listings_.clear();
    m.privateKey_.clear();
    m.publicKey_.clear();
    m.pending_.clear();
    m.confirmed_ = 0;
    m.orderSeq_ = 0;
    m.controller_.reset();
    m.initializeFailure.reset();
    m.nextPurchaseFailure.reset();
    m.calls.clear();
    // The default is read from a fresh module, which keeps the header as the only place that
    // states it.
    m.packageName = InAppPurchasing{}.packageName;
}

void InAppPurchasing::SetListing(const Listing& listing) { listings_[listing.storeSpecificId] = listing; }

std::string InAppPurchasing::LoadListings(const std::string& jsonText) {
    // Text that does not parse gives a discarded value, which is not an object and so fails the
    // check below.
    const auto json = nlohmann::json::parse(jsonText, nullptr, false);
    if (!json.is_object() || !json.contains("Listings") || !json["Listings"].is_array())
        return "the listings are not a JSON object with a \"Listings\" array";
    std::string problems;
    int index = 0;
    for (const auto& entry : json["Listings"]) {
        auto text = [&](const char* key) {
            // An entry that is not an object, a missing field and a field that is not a string all
            // read as "", and the checks below then treat them alike.
            auto it = entry.is_object() ? entry.find(key) : entry.end();
            return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        Listing l{text("StoreSpecificId"), text("Price"), text("IsoCurrencyCode"), text("Title")};
        // A price has at most 12 characters, digits with at most one dot, and no dot at either
        // end: "0.99" and "5" pass, while ".99", "5." and "1.2.3" do not. An empty title is
        // accepted.
        const bool decimal = !l.price.empty() && l.price.size() <= 12 &&
                             l.price.find_first_not_of("0123456789.") == std::string::npos &&
                             std::count(l.price.begin(), l.price.end(), '.') <= 1 && l.price.front() != '.' &&
                             l.price.back() != '.';
        if (l.storeSpecificId.empty() || !decimal || l.isoCurrencyCode.size() != 3) {
            problems += (problems.empty() ? "" : "; ") + std::string("listing ") + std::to_string(index) +
                        " needs a \"StoreSpecificId\", a decimal \"Price\" and a 3-letter \"IsoCurrencyCode\"";
        } else {
            SetListing(l);
        }
        // The index also advances past rejected entries, so the number in a message is the entry's
        // position in the array, counted from 0.
        ++index;
    }
    return problems;
}

bool InAppPurchasing::SetSigningKey(const std::string& privateKeyPem) {
    // The public half is derived before anything is stored. A text that is refused leaves the
    // earlier pair in place, and the two halves change together.
    auto publicKey = security::RsaPublicKeyOf(privateKeyPem);
    if (!publicKey) return false;
    privateKey_ = privateKeyPem;
    publicKey_ = *publicKey;
    return true;
}

std::string InAppPurchasing::SigningPublicKey() {
    // The pair is made once and then kept, so later receipts verify with the same public key. If
    // generation fails both stay empty, and the next call tries again.
    if (publicKey_.empty() && privateKey_.empty()) {
        if (auto pair = security::NewRsaKeyPair()) {
            privateKey_ = pair->privatePem;
            publicKey_ = pair->publicPem;
        }
    }
    return publicKey_;
}

void InAppPurchasing::Initialize(std::weak_ptr<IStoreListener> listener, const ConfigurationBuilder& builder) {
    calls.push_back("Initialize(" + std::to_string(builder.products().size()) + ")");
    std::vector<Product> products;
    for (const ProductDefinition& d : builder.products()) {
        Product p{d, {}, false, {}, {}};
        if (auto it = listings_.find(d.storeSpecificId); it != listings_.end()) {
            const Listing& l = it->second;
            // The fields are filled by position: shown price, decimal price, title, currency. A
            // listing at 0.99 is shown as "$0.99".
            p.metadata = {"$" + l.price, l.price, l.title, l.isoCurrencyCode};
            p.availableToPurchase = true;
        }
        products.push_back(std::move(p));
    }
    auto controller = std::make_shared<Controller>(*this, listener, std::move(products));
    // The fault is copied when Initialize is called, so changing it afterwards does not affect
    // this answer. Unlike nextPurchaseFailure it is not cleared by use.
    Later([this, controller, fault = initializeFailure] {
        auto l = controller->listener().lock();
        if (!l) return;
        const auto& ps = controller->products();
        // One listed product is enough to succeed. The unlisted ones stay in the controller but
        // cannot be bought.
        const bool any = std::any_of(ps.begin(), ps.end(), [](const Product& p) { return p.availableToPurchase; });
        if (fault || !any) {
            l->OnInitializeFailed(fault ? *fault : InitializationFailureReason::NoProductsAvailable);
            return;
        }
        // The module's own reference is stored before the listener is told. Purchases started
        // inside OnInitialized thus still find their controller, even if the listener does not
        // keep it.
        controller_ = controller;
        l->OnInitialized(controller);
        // What the store still holds from before is delivered again.
        for (const Pending& p : std::vector<Pending>(pending_)) {
            // The loop walks a copy, because Deliver may erase the entry from pending_. A purchase
            // whose product is no longer configured is still delivered, with a bare product that
            // carries its id.
            const Product* known = controller->WithID(p.productId);
            Product product = known ? *known : Product{{p.productId, p.productId, ProductType::Consumable}, {}, false, {}, {}};
            product.receipt = p.receipt;
            product.transactionID = p.transactionID;
            controller->Deliver(*l, product);
        }
    });
}

std::optional<Product> InAppPurchasing::Purchase(const Product& product) {
    if (SigningPublicKey().empty()) return std::nullopt;
    // The 24 bytes become 48 hex digits, which serve both as purchase token and as transaction id.
    const security::Bytes tokenBytes = security::RandomBytes(24);
    if (tokenBytes.empty()) return std::nullopt;
    const std::string token = Hex(tokenBytes);
    nlohmann::ordered_json data;
    // The counter is raised before use, so the first order after a Reset ends in 1001.
    data["orderId"] = "GPA.3301-" + std::to_string(1000 + ++orderSeq_);
    data["packageName"] = packageName;
    data["productId"] = product.definition.storeSpecificId;
    data["purchaseTime"] = NowMillis();
    data["purchaseState"] = 0;
    data["purchaseToken"] = token;
    // The signature covers exactly these bytes. They travel as a string inside the payload, so a
    // verifier can check them as received instead of serialising the fields again.
    const std::string json = data.dump();
    auto signature = security::RsaSign(privateKey_, json);
    if (!signature) return std::nullopt;
    nlohmann::ordered_json payload;
    payload["json"] = json;
    payload["signature"] = security::Base64Encode(*signature);
    nlohmann::ordered_json receipt;
    receipt["Store"] = kGooglePlay;
    receipt["TransactionID"] = token;
    // The payload is nested as text: a reader parses the receipt, then "Payload", then the "json"
    // string inside it.
    receipt["Payload"] = payload.dump();
    Product bought = product;
    bought.receipt = receipt.dump();
    bought.transactionID = token;
    // The purchase is recorded only once every step has succeeded. The entry keeps the game's
    // product id, for WithID, while the signed data carries the store's id.
    pending_.push_back({product.definition.id, token, bought.receipt});
    return bought;
}

} // namespace platform::purchasing
