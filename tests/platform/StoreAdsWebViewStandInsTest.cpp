// The purchasing module, the ads mediation client and the web view stand-ins: answers on
// later frames, signed receipts, purchases kept until confirmed, every video event in
// order, script messages with the page's address.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/TestKeys.h"
#include "engine/Engine.h"
#include "platform/ads/MediationClient.h"
#include "platform/purchasing/InAppPurchasing.h"
#include "platform/security/Cipher.h"
#include "platform/webview/WebView.h"

using namespace platform;

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
}

// A listener that records what the module tells it and answers purchases as told.
class RecordingListener : public purchasing::IStoreListener {
public:
    void OnInitializeFailed(purchasing::InitializationFailureReason r) override {
        log.push_back(std::string("InitializeFailed ") + purchasing::ToString(r));
    }
    // Keeps a copy of the product as it was at delivery, so a test can compare receipts and
    // transaction ids across two listeners. The returned answer decides what becomes of the
    // purchase.
    purchasing::PurchaseProcessingResult ProcessPurchase(const purchasing::PurchaseEventArgs& e) override {
        log.push_back("Process " + e.purchasedProduct.definition.id);
        delivered.push_back(e.purchasedProduct);
        return answer;
    }
    void OnPurchaseFailed(const purchasing::Product& p, purchasing::PurchaseFailureReason r) override {
        log.push_back("Failed " + p.definition.id + " " + purchasing::ToString(r));
    }
    // The controller is null until this call, so a test whose initialisation may fail has to check
    // it before buying.
    void OnInitialized(std::shared_ptr<purchasing::IStoreController> c) override {
        log.push_back("Initialized");
        controller = c;
    }
    // Pending leaves the purchase in the module's PendingPurchases list until
    // ConfirmPendingPurchase is called, which is what the restart test needs.
    purchasing::PurchaseProcessingResult answer = purchasing::PurchaseProcessingResult::Pending;
    std::vector<std::string> log;
    std::vector<purchasing::Product> delivered;
    std::shared_ptr<purchasing::IStoreController> controller;
};

class PurchasingTest : public ::testing::Test {
protected:
    // The listing and the signing key go in before a test initialises the module. Initialising
    // with no listed product fails with NoProductsAvailable, and the receipt test checks
    // signatures against the public half of this key. A failed ASSERT here makes gtest skip the
    // test body.
    void SetUp() override {
        engine::Engine::Reset();
        purchasing::InAppPurchasing::Reset();
        Module().SetListing({"coins_500", "0.99", "USD", "500 Coins"});
        ASSERT_TRUE(Module().SetSigningKey(testsupport::ReceiptPrivateKey()));
    }
    void TearDown() override { purchasing::InAppPurchasing::Reset(); }
    static purchasing::InAppPurchasing& Module() { return purchasing::InAppPurchasing::Get(); }
    // Plays one start of the app: a new listener and a new Initialize on the same module. It does
    // not reset the module, so a second call in one test sees the purchases the first one left
    // pending.
    std::shared_ptr<RecordingListener> Start(std::vector<std::string> ids = {"coins_500"}) {
        auto l = std::make_shared<RecordingListener>();
        purchasing::ConfigurationBuilder b;
        // The store id equals the product id, so the listing for coins_500 matches without a
        // separate mapping.
        for (auto& id : ids) b.AddProduct(id, purchasing::ProductType::Consumable, {{purchasing::kGooglePlay, id}});
        Module().Initialize(l, b);
        // A listener called from inside Initialize could be used before the caller has finished
        // its own set-up, so the log must still be empty here and fill during the next frame.
        EXPECT_TRUE(l->log.empty()) << "nothing inside the call";
        Frames(1);
        return l;
    }
};

// The receipt is JSON nested three deep. The receipt holds Payload as a string, the payload holds
// json as a string beside its signature, and that inner string holds the purchase data. Each level
// needs its own parse.
TEST_F(PurchasingTest, APurchaseCarriesAReceiptSignedByTheStoreKey) {
    auto l = Start();
    ASSERT_EQ(l->log, std::vector<std::string>{"Initialized"});
    const purchasing::Product* p = l->controller->WithID("coins_500");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->metadata.localizedPrice, "0.99");
    EXPECT_EQ(p->metadata.isoCurrencyCode, "USD");
    l->controller->InitiatePurchase("coins_500");
    Frames(1);
    ASSERT_EQ(l->delivered.size(), 1u);
    auto receipt = nlohmann::json::parse(l->delivered[0].receipt);
    EXPECT_EQ(receipt["Store"], "GooglePlay");
    EXPECT_EQ(receipt["TransactionID"], l->delivered[0].transactionID);
    auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    // Kept as the exact string because the signature covers these bytes. Writing the parsed data
    // out again could change key order or spacing, and verification would then fail.
    const std::string json = payload["json"];
    auto data = nlohmann::json::parse(json);
    EXPECT_EQ(data["productId"], "coins_500");
    EXPECT_EQ(data["purchaseState"], 0);
    // One id appears in three places: the product's transactionID, the receipt's TransactionID and
    // the purchaseToken inside the signed text. A change to how it is made has to keep them equal.
    EXPECT_EQ(data["purchaseToken"], l->delivered[0].transactionID);
    auto sig = security::Base64Decode(payload["signature"]);
    // Base64Decode gives an optional, so the check comes before the dereference on the next line.
    ASSERT_TRUE(sig);
    EXPECT_TRUE(security::RsaVerify(testsupport::ReceiptPublicKey(), json, *sig));
    EXPECT_EQ(Module().SigningPublicKey(), testsupport::ReceiptPublicKey());
}

// Runs one purchase through three starts. The first leaves it pending, the second receives it
// again and confirms it, and the third hears nothing but Initialized.
TEST_F(PurchasingTest, APendingPurchaseStaysUntilConfirmedAndComesBackAfterARestart) {
    auto l = Start();
    l->controller->InitiatePurchase("coins_500");
    Frames(1);
    ASSERT_EQ(Module().PendingPurchases().size(), 1u);
    // A second purchase of the same product waits for the first.
    l->controller->InitiatePurchase("coins_500");
    Frames(1);
    // The refusal reaches the listener on a frame like other answers. The first purchase stays
    // pending and is the one handed over after the restart.
    EXPECT_EQ(l->log.back(), "Failed coins_500 ExistingPurchasePending");
    // The app starts again: the store hands the same purchase over once more.
    auto again = Start();
    // Initialized comes before Process, so the new listener already holds a controller when the
    // old purchase arrives, and both fit into the single frame that Start runs.
    ASSERT_EQ(again->log, (std::vector<std::string>{"Initialized", "Process coins_500"}));
    EXPECT_EQ(again->delivered[0].transactionID, l->delivered[0].transactionID);
    EXPECT_EQ(again->delivered[0].receipt, l->delivered[0].receipt);
    // Confirming takes effect within the call: the pending list is empty and the count is 1 with
    // no frame in between.
    again->controller->ConfirmPendingPurchase(again->delivered[0]);
    EXPECT_TRUE(Module().PendingPurchases().empty());
    EXPECT_EQ(Module().Confirmed(), 1);
    EXPECT_EQ(Start()->log, std::vector<std::string>{"Initialized"});
}

TEST_F(PurchasingTest, FailuresAreReportedByReason) {
    struct Case {
        const char* what;
        std::vector<std::string> ids;
        // An unset fault means that the module behaves normally in that case.
        std::optional<purchasing::InitializationFailureReason> initFault;
        std::optional<purchasing::PurchaseFailureReason> buyFault;
        std::string buy;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"no listing", {"unknown_pack"}, {}, {}, "", "InitializeFailed NoProductsAvailable"},
        {"billing off", {"coins_500"}, purchasing::InitializationFailureReason::PurchasingUnavailable, {}, "",
         "InitializeFailed PurchasingUnavailable"},
        {"cancelled", {"coins_500"}, {}, purchasing::PurchaseFailureReason::UserCancelled, "coins_500",
         "Failed coins_500 UserCancelled"},
        {"not a product", {"coins_500"}, {}, {}, "coins_9", "Failed coins_9 ProductUnavailable"},
    };
    // The module is not reset between cases, so both fault settings are written on each pass. A
    // fault left from the case before would otherwise give the wrong reason.
    for (const Case& c : cases) {
        Module().initializeFailure = c.initFault;
        Module().nextPurchaseFailure = c.buyFault;
        auto l = Start(c.ids);
        if (!c.buy.empty()) {
            // With a failed initialisation the controller is null, and the next line would
            // dereference it.
            ASSERT_TRUE(l->controller) << c.what;
            l->controller->InitiatePurchase(c.buy);
            Frames(1);
        }
        // Looks at the last entry because a case that buys has Initialized in front of the
        // failure. No failure may leave a pending purchase behind.
        EXPECT_EQ(l->log.back(), c.expected) << c.what;
        EXPECT_TRUE(Module().PendingPurchases().empty()) << c.what;
    }
}

class MediationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ads::MediationClient::Reset();
        // The handlers are matched by position: opened, clicked, closed, started, ended,
        // availability, rewarded, failed. Swapping two of the same signature still compiles and
        // shows up only as wrong names in the log. They capture the fixture, so TearDown resets
        // the client while the fixture still exists.
        token = Client().Subscribe({[this] { log.push_back("opened"); }, [this] { log.push_back("clicked"); },
                                    [this] { log.push_back("closed"); }, [this] { log.push_back("started"); },
                                    [this] { log.push_back("ended"); },
                                    [this](bool a) { log.push_back(a ? "available" : "unavailable"); },
                                    [this](const ads::Placement& p) {
                                        log.push_back("rewarded " + p.placementName + " " + p.rewardName + " " +
                                                      std::to_string(p.rewardAmount));
                                    },
                                    [this](const ads::AdError& e) { log.push_back("failed " + e.description); }});
    }
    void TearDown() override { ads::MediationClient::Reset(); }
    static ads::MediationClient& Client() { return ads::MediationClient::Get(); }
    std::vector<std::string> log;
    int token = 0;
};

TEST_F(MediationTest, AScriptedVideoRaisesEveryEventInOrder) {
    // A refused key leaves the client usable, as the valid key on the next line is still accepted.
    EXPECT_FALSE(Client().Init("NOTAKEY1"));
    ASSERT_TRUE(Client().Init("1a2b3c4d"));
    EXPECT_FALSE(Client().IsRewardedVideoAvailable()) << "videos load on a later frame";
    Frames(1);
    EXPECT_TRUE(Client().IsRewardedVideoAvailable());
    // With a single video left, showing it also uses up the stock, which is where the closing
    // "unavailable" comes from.
    Client().SetVideosLeft(1);
    // Puts "clicked" between "started" and "ended" for the coming show.
    Client().clickNextShow = true;
    Client().ShowRewardedVideo("");
    // Ten frames leave room for the whole sequence. The test fixes the order of events, not the
    // frame on which each one arrives.
    Frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"available", "opened", "started", "clicked", "ended",
                                             "rewarded DefaultRewardedVideo Coins 25", "closed", "unavailable"}));
    log.clear();
    Client().ShowRewardedVideo("MAIN_MENU_STORE");
    Frames(2);
    // A show without stock raises the failure alone: no "opened" or "closed" comes with it.
    EXPECT_EQ(log, (std::vector<std::string>{"failed Show Fail - No ads to show"}));
    EXPECT_EQ(Client().GetPlacementInfo("MAIN_MENU_STORE")->rewardAmount, 25);
    EXPECT_FALSE(Client().GetPlacementInfo("nowhere"));
    Client().Unsubscribe(token);
    Client().SetVideosLeft(-1);
    Frames(2);
    // The one entry is the failure logged before Unsubscribe, since the log was not cleared after
    // it.
    EXPECT_EQ(log.size(), 1u) << "an unsubscribed handler hears nothing";
}

TEST(WebViewMessages, ParsesScriptMessagesAndOrigins) {
    // Arguments are percent-decoded, so ab%2Bc%3D becomes ab+c=. The name user-token occurs twice
    // and the first value wins, so a later duplicate cannot replace it.
    auto m = webview::ParseScriptMessage("uniwebview://login-auth?user-token=ab%2Bc%3D&x=1&user-token=second");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->scheme, "uniwebview");
    EXPECT_EQ(m->path, "login-auth");
    EXPECT_EQ(m->args.at("user-token"), "ab+c=");
    EXPECT_EQ(m->args.at("x"), "1");
    EXPECT_EQ(webview::ParseScriptMessage("uniwebview://close")->path, "close");
    // Among the refused forms are a missing scheme, a scheme that starts with a digit or holds a
    // space, an escape with a non-hex digit (%G1) and one cut short (%).
    for (const char* bad : {"", "login-auth", "://x", "1x://y", "uni webview://x", "u://x?a=%G1", "u://%"})
        EXPECT_FALSE(webview::ParseScriptMessage(bad)) << bad;
    // The host is lower-cased, the path and query are dropped, and a port is kept unless it is the
    // scheme's default, as with 443 for https. Addresses with user information, no host or a colon
    // without a port have no origin.
    const std::vector<std::pair<std::string, std::optional<std::string>>> origins{
        {"https://Login.Example.com/page?x=1", "https://login.example.com"},
        {"https://login.example.com:443/", "https://login.example.com"},
        {"http://127.0.0.1:8080/login", "http://127.0.0.1:8080"},
        {"https://[::1]:9000/x", "https://[::1]:9000"},
        {"https://evil.example@login.example.com/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https:///nohost", std::nullopt},
        {"https://host:/x", std::nullopt},
    };
    for (const auto& [url, origin] : origins) EXPECT_EQ(webview::Origin(url), origin) << url;
}

TEST(WebViewPage, LoadsAndDeliversMessagesWithThePageAddress) {
    engine::Engine::Reset();
    webview::WebView::Reset();
    auto view = webview::WebView::Create();
    std::vector<std::string> log;
    view->OnPageFinished = [&](int status, const std::string& url) { log.push_back(std::to_string(status) + " " + url); };
    view->OnMessageReceived = [&](const webview::ScriptMessage& m, const std::string& page) {
        log.push_back(m.path + " from " + page);
    };
    // Logs the length of the raw text. "not a message" has 13 characters, hence "malformed 13".
    view->OnMalformedMessage = [&](const std::string& raw, const std::string&) { log.push_back("malformed " + std::to_string(raw.size())); };
    view->Load("https://login.example.com/s/abc");
    EXPECT_TRUE(log.empty());
    Frames(1);
    view->PostFromPage("uniwebview://login-auth?user-token=t");
    // The second argument names the page a message comes from. Without it, as in the call above,
    // the loaded address is reported.
    view->PostFromPage("uniwebview://close", "https://other.example.net/");
    view->PostFromPage("not a message");
    Frames(1);
    // The three posts arrive in one frame and in posting order, with the malformed one going to
    // its own callback.
    EXPECT_EQ(log, (std::vector<std::string>{"200 https://login.example.com/s/abc",
                                             "login-auth from https://login.example.com/s/abc",
                                             "close from https://other.example.net/", "malformed 13"}));
    EXPECT_EQ(webview::WebView::Open().size(), 1u);
    view->Close();
    // A closed view drops what the page posts, so the log stays at four entries.
    view->PostFromPage("uniwebview://close");
    Frames(1);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(webview::WebView::Open().empty());
}

} // namespace
