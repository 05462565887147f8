// The embedded back end's receipt validation: the phone store's purchase data must carry the
// store's signature (RSA-SHA256 under the configured public key), be a completed purchase of
// an item of the primary catalogue, and have a purchase token never validated before; the
// token is then kept and the item granted in one transaction. Receipts are never logged.
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "platform/backend/EmbeddedBackendParts.h"
#include "platform/security/Cipher.h"

namespace platform::backend {
using sqlite::Statement;

namespace {

struct PurchaseData {
    std::string orderId, productId, purchaseToken;
};

// None when the text is not the store's purchase data of a completed purchase.
std::optional<PurchaseData> ReadPurchaseData(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto state = json.find("purchaseState");
    auto order = text_of("orderId"), product = text_of("productId"), token = text_of("purchaseToken");
    if (!order || !product || !token || product->empty() || token->empty() || state == json.end() ||
        !state->is_number_integer() || state->get<long long>() != 0)
        return std::nullopt;
    return PurchaseData{*order, *product, *token};
}

} // namespace

EmbeddedBackend::Outcome EmbeddedBackend::DoValidateReceipt(const ValidateGooglePlayPurchaseRequest& request,
                                                            ValidateGooglePlayPurchaseResult& out) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    if (request.PurchasePrice < 0 || request.CurrencyCode.size() != 3)
        return Outcome::Fail(ErrorCode::InvalidParams, "A currency code of 3 letters and a price of 0 or more are required");
    if (receiptKeySource_) {
        receiptPublicKey_ = receiptKeySource_();
        receiptKeySource_ = nullptr;
    }
    if (receiptPublicKey_.empty())
        return Outcome::Fail(ErrorCode::ServiceUnavailable, "Receipt validation is not configured");
    const auto signature = security::Base64Decode(request.Signature);
    if (!signature || !security::RsaVerify(receiptPublicKey_, request.ReceiptJson, *signature))
        return Outcome::Fail(ErrorCode::InvalidReceipt, "The receipt's signature is not the store's");
    const auto data = ReadPurchaseData(request.ReceiptJson);
    if (!data) return Outcome::Fail(ErrorCode::InvalidReceipt, "The receipt is not of a completed purchase");

    std::string error;
    if (!sqlite::Exec(db_, "BEGIN", error)) return AbortWrite(error);
    Statement keep(db_, "INSERT OR IGNORE INTO used_receipts(purchase_token, player_id, order_id, product_id, "
                        "currency_code, price) VALUES(?, ?, ?, ?, ?, ?)");
    keep.Bind(1, data->purchaseToken).Bind(2, signedIn_).Bind(3, data->orderId).Bind(4, data->productId);
    keep.Bind(5, request.CurrencyCode).Bind(6, request.PurchasePrice);
    if (!keep.Run()) return AbortWrite(keep.error());
    auto refuse = [this](ErrorCode code, const char* message) {
        RollBack();
        return Outcome::Fail(code, message);
    };
    if (sqlite3_changes(db_) == 0) return refuse(ErrorCode::ReceiptAlreadyUsed, "The receipt was already used");
    // Real-money products are the items of the primary catalogue (catalogue version "").
    ItemInstance granted;
    if (Outcome o = Grant(signedIn_, "", data->productId, "RM", request.PurchasePrice, granted); !o.ok) {
        if (o.error.Error == ErrorCode::ItemNotFound) return refuse(ErrorCode::InvalidReceipt, "The receipt's product is not sold");
        RollBack();
        return o;
    }
    if (!sqlite::Exec(db_, "COMMIT", error)) return AbortWrite(error);
    out.Items.push_back(std::move(granted));
    return Outcome::Ok();
}

void EmbeddedBackend::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                 ResultCallback<ValidateGooglePlayPurchaseResult> onResult,
                                                 ErrorCallback onError) {
    Answer<ValidateGooglePlayPurchaseResult>(
        Call::ValidateGooglePlayPurchase,
        [this, request](ValidateGooglePlayPurchaseResult& r) { return DoValidateReceipt(request, r); },
        std::move(onResult), std::move(onError));
}

} // namespace platform::backend
