// The embedded back end's ad placements (views per window, rewards granting currency,
// activity reports) and receipt validation (the store's signature, a completed purchase of
// a primary-catalogue item, a purchase token used once).
#include <nlohmann/json.hpp>

#include "EmbeddedBackendFixture.h"
#include "platform/security/Cipher.h"
#include "support/TestKeys.h"

namespace backend_test {
namespace {

namespace sec = platform::security;

// Seeds ads, packs and currencies as JSON files, then drives the embedded back end through Ask,
// which hands back a result or an error to check. Both tests sign a device in first. State carries
// over from step to step: views used, tokens spent and coins granted earlier decide the later
// answers, so the steps can't be reordered freely. Balances() reads the player's currencies back
// through a separate call, to check what a reward or a receipt really changed.
class BackendRewardsTest : public EmbeddedBackendTest {
protected:
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before the next one is written. std::ofstream makes no directories, so the seed folder must
    // exist by now.
    void WriteSeeds() override {
        // P1 is the limited placement: two views per 60 minutes, with a zero ZR amount that must
        // not show up in the grant. P2 has no limit. The last two entries are bad on purpose, one
        // with an empty id and one with -1 views; P4 shares P1's name, so a search by name would
        // show it if it were kept.
        std::ofstream(dir / "seed" / "ads.json") << R"({"AppId": "app-1", "Placements": [
            {"PlacementId": "P1", "PlacementName": "MAIN_MENU_STORE", "ViewsPerReset": 2, "ResetMinutes": 60,
             "Reward": {"RewardId": "R1", "RewardName": "Coins", "RewardDescription": "coins and diamonds",
                        "GrantedVirtualCurrencies": {"CO": 25, "DI": 2, "ZR": 0}}},
            {"PlacementId": "P2", "PlacementName": "NO_LIMIT", "Reward": {"RewardId": "R2"}},
            {"PlacementId": "", "PlacementName": "broken", "Reward": {"RewardId": "R3"}},
            {"PlacementId": "P4", "PlacementName": "MAIN_MENU_STORE", "ViewsPerReset": -1, "Reward": {"RewardId": "R4"}}]})";
        std::ofstream(dir / "seed" / "catalog-packs.json") << R"({"CatalogVersion": "", "Catalog": [
            {"ItemId": "coins_500", "ItemClass": "CoinPack", "DisplayName": "500 Coins", "Description": "",
             "VirtualCurrencyPrices": {"RM": 99}, "CustomData": {"CO": 500}}]})";
        std::ofstream(dir / "seed" / "currencies.json")
            << R"({"VirtualCurrencies": [{"CurrencyCode": "CO", "InitialDeposit": 100}, {"CurrencyCode": "DI", "InitialDeposit": 0}]})";
    }
    // A failed call gives an empty map, and indexing a missing code gives 0, so a failure shows up
    // as a wrong balance. The map sorts by code, which frees the comparisons from the order the
    // back end answers in.
    std::map<std::string, int> Balances() {
        auto r = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
        std::map<std::string, int> out;
        if (r.result)
            for (auto& [code, amount] : r.result->VirtualCurrency) out[code] = amount;
        return out;
    }
    // The store's purchase data and its signature under `key`.
    static ValidateGooglePlayPurchaseRequest Receipt(const std::string& key, const std::string& token,
                                                     const std::string& product = "coins_500", int state = 0) {
        // ordered_json keeps the fields in the order written here. The text is dumped once, and
        // that same string is both signed and sent, because a signature covers exact bytes and a
        // second layout of the same data would not match it.
        nlohmann::ordered_json data{{"orderId", "GPA.1"}, {"packageName", "com.velqo.brawler"}, {"productId", product},
                                    {"purchaseTime", 1767000000000LL}, {"purchaseState", state},
                                    {"purchaseToken", token}};
        const std::string json = data.dump();
        return {"USD", 99, json, sec::Base64Encode(*sec::RsaSign(key, json))};
    }
};

// Follows P1 through one whole window: two views, two grants, a refusal, then a fresh window. CO
// starts at the deposit of 100 and goes to 125 and then 150.
TEST_F(BackendRewardsTest, PlacementsCountViewsAndRewardsGrantTheirCurrencies) {
    DeviceLogin();
    auto placements = Ask<GetAdPlacementsResult>(&EmbeddedBackend::GetAdPlacements,
                                                 GetAdPlacementsRequest{"app-1", std::string("MAIN_MENU_STORE")});
    ASSERT_TRUE(placements.result);
    ASSERT_EQ(placements.result->AdPlacements.size(), 1u) << "broken seed entries are left out";
    const AdPlacementDetails& p = placements.result->AdPlacements[0];
    EXPECT_EQ(p.PlacementId, "P1");
    EXPECT_EQ(p.PlacementViewsRemaining, 2);
    EXPECT_EQ(p.RewardDescription, "coins and diamonds");
    // With no placement name the answer covers both valid entries, P1 and P2, in seed order.
    auto all = Ask<GetAdPlacementsResult>(&EmbeddedBackend::GetAdPlacements, GetAdPlacementsRequest{"app-1", {}});
    ASSERT_EQ(all.result->AdPlacements.size(), 2u);
    EXPECT_FALSE(all.result->AdPlacements[1].PlacementViewsRemaining) << "no limit set";

    // Reporting a start uses up no view: P1 still has 2 left, and the first reward below brings it
    // to 1.
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::ReportAdActivity, ReportAdActivityRequest{AdActivity::Start, "P1", "R1"}).result);
    auto reward = Ask<RewardAdActivityResult>(&EmbeddedBackend::RewardAdActivity, RewardAdActivityRequest{"P1", "R1"});
    ASSERT_TRUE(reward.result);
    // The pairs are compared in order, and ZR is missing because its seeded amount is 0.
    EXPECT_EQ(reward.result->GrantedVirtualCurrencies,
              (std::vector<std::pair<std::string, int>>{{"CO", 25}, {"DI", 2}}));
    EXPECT_EQ(reward.result->PlacementViewsRemaining, 1);
    EXPECT_EQ(Balances(), (std::map<std::string, int>{{"CO", 125}, {"DI", 2}}));
    ASSERT_TRUE(Ask<RewardAdActivityResult>(&EmbeddedBackend::RewardAdActivity, RewardAdActivityRequest{"P1", "R1"}).result);
    // The third request meets 0 views left, so it must fail without touching the balance: 100 + 25
    // + 25 stays 150.
    auto spent = Ask<RewardAdActivityResult>(&EmbeddedBackend::RewardAdActivity, RewardAdActivityRequest{"P1", "R1"});
    ASSERT_TRUE(spent.error);
    EXPECT_EQ(spent.error->Error, ErrorCode::AllAdPlacementViewsAlreadyConsumed);
    EXPECT_EQ(Balances()["CO"], 150) << "nothing granted past the views";
    placements = Ask<GetAdPlacementsResult>(&EmbeddedBackend::GetAdPlacements,
                                            GetAdPlacementsRequest{"app-1", std::string("MAIN_MENU_STORE")});
    // A used-up limit reads as 0, which differs from the unset value that P2 gives for having no
    // limit.
    EXPECT_EQ(placements.result->AdPlacements[0].PlacementViewsRemaining, 0);
    // The window runs out: views come back.
    RawExec(backend->file(), "UPDATE ad_views SET window_start = window_start - 3601");
    // Moving the start back 3601 seconds puts it one second past the 60-minute window, so the test
    // needs no waiting.
    EXPECT_TRUE(Ask<RewardAdActivityResult>(&EmbeddedBackend::RewardAdActivity, RewardAdActivityRequest{"P1", "R1"}).result);
    // Four rewards were asked for but three are listed: the refused one leaves no record.
    EXPECT_EQ(backend->AdActivities(),
              (std::vector<std::string>{"Start P1 R1", "Rewarded P1 R1", "Rewarded P1 R1", "Rewarded P1 R1"}));
    // R2 is a real reward but belongs to P2, and P9 does not exist. Both give the same error, so a
    // reward can be claimed only through its own placement.
    for (auto wrong : {RewardAdActivityRequest{"P1", "R2"}, RewardAdActivityRequest{"P9", "R1"}}) {
        auto r = Ask<RewardAdActivityResult>(&EmbeddedBackend::RewardAdActivity, wrong);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->Error, ErrorCode::AdPlacementNotFound);
    }
}

// Token tok-1 is the thread through this test: accepted once, refused when replayed, and refused
// again after a reopen. The other receipts each use a token of their own, so a reused token is
// never the reason they fail.
TEST_F(BackendRewardsTest, AReceiptIsValidatedOnceAndOnlyWithTheStoreSignature) {
    DeviceLogin();
    auto unconfigured = Ask<ValidateGooglePlayPurchaseResult>(&EmbeddedBackend::ValidateGooglePlayPurchase,
                                                             Receipt(testsupport::ReceiptPrivateKey(), "tok-0"));
    ASSERT_TRUE(unconfigured.error);
    EXPECT_EQ(unconfigured.error->Error, ErrorCode::ServiceUnavailable) << "no key set: nothing can be verified";
    backend->SetReceiptPublicKey(testsupport::ReceiptPublicKey());

    auto good = Ask<ValidateGooglePlayPurchaseResult>(&EmbeddedBackend::ValidateGooglePlayPurchase,
                                                     Receipt(testsupport::ReceiptPrivateKey(), "tok-1"));
    ASSERT_TRUE(good.result);
    ASSERT_EQ(good.result->Items.size(), 1u);
    EXPECT_EQ(good.result->Items[0].ItemId, "coins_500");
    EXPECT_EQ(good.result->Items[0].UnitCurrency, "RM");
    EXPECT_EQ(good.result->Items[0].UnitPrice, 99);
    // The pack's CustomData names 500 CO, yet the balance stays at the deposit of 100.
    EXPECT_EQ(Balances()["CO"], 100) << "the back end grants the item, not the coins";

    // The signature still belongs to the original text, while the JSON now names another product.
    auto changed = Receipt(testsupport::ReceiptPrivateKey(), "tok-2");
    changed.ReceiptJson.replace(changed.ReceiptJson.find("coins_500"), 9, "coins_5000");
    struct Case {
        const char* what;
        ValidateGooglePlayPurchaseRequest request;
        ErrorCode code;
    };
    // The replayed case relies on the successful tok-1 call above. The negative price comes with a
    // worthless receipt as well, and InvalidParams shows that the price is the fault reported.
    const std::vector<Case> cases{
        {"replayed", Receipt(testsupport::ReceiptPrivateKey(), "tok-1"), ErrorCode::ReceiptAlreadyUsed},
        {"forged signature", Receipt(testsupport::ForgerPrivateKey(), "tok-3"), ErrorCode::InvalidReceipt},
        {"changed after signing", changed, ErrorCode::InvalidReceipt},
        {"signature not Base64", {"USD", 99, Receipt(testsupport::ReceiptPrivateKey(), "t").ReceiptJson, "@@"},
         ErrorCode::InvalidReceipt},
        {"not completed", Receipt(testsupport::ReceiptPrivateKey(), "tok-4", "coins_500", 1), ErrorCode::InvalidReceipt},
        {"unknown product", Receipt(testsupport::ReceiptPrivateKey(), "tok-5", "coins_9"), ErrorCode::InvalidReceipt},
        {"negative price", {"USD", -1, "{}", ""}, ErrorCode::InvalidParams},
    };
    for (const Case& c : cases) {
        auto r = Ask<ValidateGooglePlayPurchaseResult>(&EmbeddedBackend::ValidateGooglePlayPurchase, c.request);
        ASSERT_TRUE(r.error) << c.what;
        EXPECT_EQ(r.error->Error, c.code) << c.what;
    }
    // A refused receipt keeps no token: the unknown product's token is still free.
    auto inventory = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
    // The one item comes from tok-1; none of the refused receipts added another.
    EXPECT_EQ(inventory.result->Inventory.size(), 1u);
    backend->SetFault(Call::ValidateGooglePlayPurchase, Fault::Fail("down"));
    // The receipt is properly signed and its token is new, so the failure comes from the fault
    // switch.
    EXPECT_TRUE(Ask<ValidateGooglePlayPurchaseResult>(&EmbeddedBackend::ValidateGooglePlayPurchase,
                                                      Receipt(testsupport::ReceiptPrivateKey(), "tok-6"))
                    .error);
    backend->ClearFaults();
    Reopen();
    DeviceLogin();
    // The key is set again after the reopen, so that the refusal below is about the token and not
    // about a missing key.
    backend->SetReceiptPublicKey(testsupport::ReceiptPublicKey());
    auto again = Ask<ValidateGooglePlayPurchaseResult>(&EmbeddedBackend::ValidateGooglePlayPurchase,
                                                      Receipt(testsupport::ReceiptPrivateKey(), "tok-1"));
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->Error, ErrorCode::ReceiptAlreadyUsed) << "used tokens are kept in the file";
}

} // namespace
} // namespace backend_test
