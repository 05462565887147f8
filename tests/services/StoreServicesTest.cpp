// The store, sale, inventory and currency services against the embedded back end seeded from
// the game's data: every answer arrives on a later frame.
#include <nlohmann/json.hpp>

#include "ServiceTestSupport.h"
#include "services/BackendManager.h"
#include "services/StoreServices.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

// Each test begins with a signed-in player and an empty answer list; services made here then talk
// to the back end as that player.
class StoreServicesTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // Both callbacks are null, so whether the login worked shows only in the signed-in id
        // checked after the frame.
        backend->LoginWithDeviceId({"store-device", true}, nullptr, nullptr);
        Frames(1);
        ASSERT_FALSE(backend->SignedInPlayerId().empty());
    }
    // Initialize only starts the request. The service comes back with the answer still pending, so
    // a test has time to connect its handlers before it steps a frame.
    template <class T>
    std::shared_ptr<T> Started() {
        auto service = std::make_shared<T>();
        service->Initialize();
        return service;
    }
    // Records "<what>:<true|false>" for each answer of a Signal<bool>.
    auto Record(std::string what) {
        return [this, what](bool ok) { answers.push_back(what + (ok ? ":true" : ":false")); };
    }
    std::vector<std::string> answers;
};

// Keeps the list's order and its repeats, so comparing ids checks both.
std::vector<int> Ids(const std::vector<StoreItem>& items) {
    std::vector<int> ids;
    for (const auto& i : items) ids.push_back(i.ItemId);
    return ids;
}

TEST_F(StoreServicesTest, TheStoreReadsTheArsenalCatalogueInOrderAndReplacesItsList) {
    auto store = Started<BackendStoreService>();
    store->GetOnStoreInitializedCallback().Connect(Record("store"));
    EXPECT_TRUE(store->GetStoreItems().empty()); // nothing inside the call
    Frames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"store:true"}));
    EXPECT_EQ(Ids(store->GetStoreItems()), (std::vector<int>{101, 102, 103, 104, 105, 106, 201, 202, 203}));
    // Index 1 is item 102, by the order checked just above.
    const auto json = nlohmann::json::parse(store->GetStoreItems()[1].JsonData);
    EXPECT_EQ(json["DisplayName"], "Fire Axe");
    EXPECT_EQ(json["VirtualCurrencyPrices"]["CO"], 600);
    // CustomData is text inside the JSON, so its contents would need a parse of their own.
    EXPECT_TRUE(json["CustomData"].is_string());

    // An id that is not a number becomes 0, with the kit's warning; a new answer replaces the list.
    ASSERT_TRUE(Sql("INSERT INTO catalog_items VALUES('Arsenal', 'gift-box', 99, 'Gift', 'Box', '', '')"));
    // Cleared so that the warning checked below can only come from the second read.
    engine::Debug::ClearCapture();
    store->Initialize();
    Frames(1);
    // Nine seeded items and the inserted one make 10; a list that was appended to would hold 19.
    EXPECT_EQ(store->GetStoreItems().size(), 10u);
    EXPECT_EQ(store->GetStoreItems().back().ItemId, 0);
    EXPECT_TRUE(engine::Debug::CapturedContains("Can't parse this string: gift-box", engine::LogType::Warning));

    backend->SetFault(Call::GetCatalogItems, Fault::Fail("down"));
    store->Initialize();
    Frames(1);
    EXPECT_EQ(answers.back(), "store:false");
    EXPECT_EQ(store->GetStoreItems().size(), 10u); // a failed read leaves the list
}

TEST_F(StoreServicesTest, APurchaseSendsTheSaleStoreOnlyWhenFlaggedAndEachHearsItsOwnResult) {
    auto store = Started<BackendStoreService>();
    // A new player holds 500 CO, as the currency test below shows, so this makes 1000, enough for
    // one purchase at 600.
    backend->AddUserVirtualCurrency({"CO", 500}, nullptr, nullptr);
    Frames(1);
    std::vector<std::string> order;
    // The global signal, the shared callback and the callers' own callbacks write to one list, so
    // their relative order can be checked.
    auto balance = CurrencyUpdatedSignal::OnCurrencyUpdated.Connect([&] { order.push_back("currency updated"); });
    store->GetOnPurchaseCallback().Connect([&](bool ok) { order.push_back(std::string("shared:") + (ok ? "true" : "false")); });
    // The sale price is accepted only with the sale store named; without it the catalogue price holds.
    std::vector<std::string> own;
    auto mine = [&](std::string what) { return [&own, &order, what](bool ok) {
        own.push_back(what + (ok ? ":true" : ":false"));
        order.push_back("own:" + what);
    }; };
    // Both purchases go out before a frame is stepped, so two are in flight at once and each
    // result has to find its own callback.
    store->PurchaseItem({103, ""}, "CO", 600, false, mine("not flagged"));
    store->PurchaseItem({103, ""}, "CO", 600, true, mine("flagged"));
    Frames(1);
    EXPECT_EQ(own, (std::vector<std::string>{"not flagged:false", "flagged:true"}));
    // The caller's own callback runs before the shared one, and a successful purchase announces
    // the currency change before either. The refused purchase announces none.
    EXPECT_EQ(order, (std::vector<std::string>{"own:not flagged", "shared:false", "currency updated", "own:flagged",
                                               "shared:true"}));
    EXPECT_TRUE(engine::Debug::CapturedContains(
        "PlatformServices :: BackendStoreService : PurchaseItem : The price sent (600) is not the listed price (800)",
        engine::LogType::Error));
    // An honor reward is a zero-price purchase like any other.
    store->PurchaseItem({201, ""}, "ZR", 0, false, mine("honor"));
    Frames(1);
    EXPECT_EQ(own.back(), "honor:true");
    // The signal is static and outlives this test, while the handler refers to the local `order`,
    // so it must be disconnected before the test returns.
    CurrencyUpdatedSignal::OnCurrencyUpdated.Disconnect(balance);
}

TEST_F(StoreServicesTest, TheSaleServiceAppendsTheSaleStoresItems) {
    auto sale = Started<BackendSaleService>();
    sale->GetOnInitializedSignal().Connect(Record("sale"));
    Frames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"sale:true"}));
    // An ASSERT, because the next line indexes the first element.
    ASSERT_EQ(Ids(sale->GetSaleItems()), (std::vector<int>{103}));
    // The sale store's price for item 103 is 600, where the catalogue lists 800.
    EXPECT_EQ(nlohmann::json::parse(sale->GetSaleItems()[0].JsonData)["VirtualCurrencyPrices"]["CO"], 600);
    sale->Initialize();
    Frames(1);
    EXPECT_EQ(Ids(sale->GetSaleItems()), (std::vector<int>{103, 103})); // the list only grows
    backend->SetFault(Call::GetStoreItems, Fault::Fail("down"));
    sale->Initialize();
    Frames(1);
    EXPECT_EQ(answers.back(), "sale:false");
}

TEST_F(StoreServicesTest, TheInventoryLeavesOutCoinPacksAndARefetchAddsOnlyNewItems) {
    ASSERT_TRUE(Sql("INSERT INTO catalog_items VALUES('', 'com.velqo.brawler.coins_500', 0, 'CoinPack', '500 coins', '', '')"));
    // The player owns an arsenal item and a coin pack before the first read, and only item 101 may
    // show up in the list.
    ASSERT_TRUE(backend->GrantItem("Arsenal", "101"));
    ASSERT_TRUE(backend->GrantItem("", "com.velqo.brawler.coins_500"));
    auto inventory = Started<BackendInventoryService>();
    inventory->GetOnInventoryInitializedCallback().Connect(Record("initialised"));
    inventory->OnInventoryUpdated().Connect(Record("updated"));
    Frames(1);
    EXPECT_EQ(Ids(inventory->GetInventoryItems()), (std::vector<int>{101}));
    EXPECT_EQ(nlohmann::json::parse(inventory->GetInventoryItems()[0].JsonData)["DisplayName"], "Tiger Club");
    // Unchanged: nothing added, still a success.
    inventory->UpdateInventory();
    Frames(1);
    EXPECT_EQ(Ids(inventory->GetInventoryItems()), (std::vector<int>{101}));
    ASSERT_TRUE(backend->GrantItem("Arsenal", "202"));
    ASSERT_TRUE(backend->GrantItem("Arsenal", "101")); // a second instance of a known item
    inventory->UpdateInventory();
    Frames(1);
    // Three arsenal grants give two entries, since a second instance of 101 matches the item
    // already listed.
    EXPECT_EQ(Ids(inventory->GetInventoryItems()), (std::vector<int>{101, 202}));
    backend->SetFault(Call::GetUserInventory, Fault::Fail("down"));
    inventory->UpdateInventory();
    Frames(1);
    // The first read answers on the initialised signal alone, and later reads answer on the
    // updated signal alone, failures included.
    EXPECT_EQ(answers, (std::vector<std::string>{"initialised:true", "updated:true", "updated:true", "updated:false"}));
    EXPECT_EQ(inventory->GetInventoryItems().size(), 2u);
}

TEST_F(StoreServicesTest, EveryLiveCurrencyServiceRereadsAfterAPurchaseAndAGoneOneIsNeverCalled) {
    auto first = Started<BackendCurrencyService>();
    auto second = Started<BackendCurrencyService>();
    auto gone = Started<BackendCurrencyService>();
    std::vector<std::string> heard;
    // The empty check is needed because the first answers are heard before there is a balance to
    // index.
    first->GetOnInitialisedCallback().Connect([&](bool ok) {
        // Heard before the list changes.
        heard.push_back(std::string("first:") + (ok ? "true" : "false") + " CO=" +
                        (first->GetCurrentCurrencies().empty() ? "-" : std::to_string(first->GetCurrentCurrencies()[0].Value)));
    });
    first->GetOnCurrencyUpdatedCallback().Connect([&] { heard.push_back("first updated CO=" + std::to_string(first->GetCurrentCurrencies()[0].Value)); });
    second->GetOnCurrencyUpdatedCallback().Connect([&] { heard.push_back("second updated"); });
    Frames(1);
    // During start-up the initialised signal of `first` fires twice, both times with its list
    // still empty; the reread after the purchase fires it once.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:true CO=-", "first:true CO=-", "first updated CO=500", "second updated"}));
    EXPECT_TRUE(first->IsInitialised);
    EXPECT_FALSE(first->IsCurrencyUpdateRequested);
    // Balances arrive as CO, DI, ZR. The indexes used here and in the next test depend on that
    // order, with DI at 1.
    ASSERT_EQ(first->GetCurrentCurrencies().size(), 3u);
    EXPECT_EQ(first->GetCurrentCurrencies()[1].Type, "DI");
    EXPECT_EQ(first->GetCurrentCurrencies()[2].Type, "ZR");

    // Drops the test's reference before the purchase. If this service still listened, the read
    // count below would rise by 3 instead of 2.
    gone.reset();
    heard.clear();
    const int readsBefore = backend->CallCount(Call::GetUserInventory);
    auto store = Started<BackendStoreService>();
    store->PurchaseItem({101, ""}, "CO", 400, false);
    // The first frame brings the purchase result, which starts the rereads; the second brings
    // their answers.
    Frames(2);
    EXPECT_EQ(backend->CallCount(Call::GetUserInventory), readsBefore + 2); // one read per live service
    // The item costs 400 of the 500 CO. The initialised signal still sees the old 500, and the
    // updated signal sees the remaining 100.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:true CO=500", "first updated CO=100", "second updated"}));
}

TEST_F(StoreServicesTest, GivingCurrencyRereadsTheBalancesAndAFailureOnlyLogs) {
    auto currency = Started<BackendCurrencyService>();
    Frames(1);
    currency->GiveCurrencyToUser({"DI", 10});
    // One frame for the grant and one for the reread it causes. DI goes from 5 to 15.
    Frames(2);
    EXPECT_EQ(currency->GetCurrentCurrencies()[1].Value, 15);
    // Connected after the successful grant has settled, so only the refused one could raise this
    // count.
    int updates = 0;
    currency->GetOnCurrencyUpdatedCallback().Connect([&] { ++updates; });
    currency->GiveCurrencyToUser({"XX", 10});
    Frames(2);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(
        "PlatformServices :: BackendCurrencyService : adding currency failed : Unknown virtual currency",
        engine::LogType::Error));
    // A failed balance read keeps the balances and says so.
    backend->SetFault(Call::GetUserInventory, Fault::Fail("down"));
    bool failed = false;
    currency->GetOnInitialisedCallback().Connect([&](bool ok) { failed = !ok; });
    // Raising the global signal by hand makes the service reread without a purchase, and that read
    // meets the fault.
    CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
    Frames(1);
    EXPECT_TRUE(failed);
    EXPECT_EQ(currency->GetCurrentCurrencies()[1].Value, 15);
}

} // namespace
