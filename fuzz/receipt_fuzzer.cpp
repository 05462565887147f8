// Receipts: the purchasing module's unified receipt as the purchase service reads it, a
// pack's custom data and a store price, the store listings, and the back end's reading of
// the store's purchase data (signed here, so the input gets past the signature check).
#include <optional>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/purchasing/InAppPurchasing.h"
#include "platform/security/Cipher.h"
#include "services/InAppPurchaseService.h"

namespace ps = Velqo::Framework::PlatformServices;
namespace sec = platform::security;
using namespace platform::backend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const std::string text = fuzz::Text(data, size);
    if (auto receipt = ps::GooglePurchase::FromJson(text)) ps::PriceInCents(receipt->PayloadData.JsonData.productId);
    ps::CoinsOf({"p", "P", "99", text});
    ps::PriceInCents(text);
    platform::purchasing::InAppPurchasing::Get().LoadListings(text);

    // One signed-in back end for the run: each input is one more receipt sent to it.
    static const std::optional<sec::KeyPair> keys = sec::NewRsaKeyPair(1024);
    static const std::shared_ptr<EmbeddedBackend> backend = [] {
        engine::Engine::Reset();
        auto b = EmbeddedBackend::Open(fuzz::FreshDir("receipt"),
                                       std::filesystem::path(engine::Resources::DataRoot()) / "backend");
        if (b && keys) {
            b->SetReceiptPublicKey(keys->publicPem);
            b->LoginWithDeviceId({"fuzz-device", true}, nullptr, nullptr);
            fuzz::DeliverAnswers();
        }
        return b;
    }();
    if (!keys || !backend) return 0;
    const auto signature = sec::RsaSign(keys->privatePem, text);
    if (!signature) return 0;
    backend->ValidateGooglePlayPurchase({"USD", 99, text, sec::Base64Encode(*signature)}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    return 0;
}
