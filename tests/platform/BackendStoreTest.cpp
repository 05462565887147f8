// The embedded back end's item economy: seeded catalogues and stores, purchases that check the
// listed price and the balance, owned items and balances.
#include <fstream>
#include <nlohmann/json.hpp>

#include "EmbeddedBackendFixture.h"
#include "engine/Debug.h"

namespace {

using namespace backend_test;

// Checks the item economy from seed files to stored balances, with deliberately bad seed entries
// mixed in among the good ones. Most tests sign in, send requests through Ask, then read the
// player back with Balances() and OwnedIds() to see what was really stored. Tables of cases run
// against one player in order, so each expected balance builds on the rows before it. Some tests
// also change the database or the seed files directly and look at how the back end answers
// afterwards.
class BackendStoreTest : public EmbeddedBackendTest {
protected:
    void WriteSeeds() override {
        // Positions count from 0 and appear in the logged errors, so moving an entry changes the
        // expected messages. Entries 0 to 2 are good; 3 to 9 each break one rule, the last by
        // repeating id 3. Item 7 lists DI before CO to show that price order is kept, and item 3
        // gives its CustomData as text where item 7 gives an object.
        std::ofstream(dir / "seed" / "catalog.json") << R"({"CatalogVersion": "Arsenal", "Catalog": [
            {"ItemId": "7", "ItemClass": "Weapon_Axe", "DisplayName": "Fire Axe", "Description": "Hot",
             "VirtualCurrencyPrices": {"DI": 6, "CO": 600}, "CustomData": {"IsItemLive": "true"}},
            {"ItemId": "3", "ItemClass": "Weapon_Club", "DisplayName": "Club", "VirtualCurrencyPrices": {"CO": 400},
             "CustomData": "{\"Subtitle\":\"text as written\"}"},
            {"ItemId": "9", "DisplayName": "Honor Pipe", "VirtualCurrencyPrices": {"ZR": 0}},
            {"ItemId": "x1", "VirtualCurrencyPrices": {"CO": -5}},
            {"ItemId": "x2", "VirtualCurrencyPrices": {"co": 5}},
            {"ItemId": "x3", "VirtualCurrencyPrices": {"CO": 1.5}},
            {"ItemId": "x4", "DisplayName": 12},
            {"DisplayName": "no id"},
            "not an object",
            {"ItemId": "3", "DisplayName": "Second club"}
        ]})";
        std::ofstream(dir / "seed" / "catalog-primary.json") << R"({"CatalogVersion": "", "Catalog": [
            {"ItemId": "com.velqo.coins_100", "DisplayName": "100 coins", "VirtualCurrencyPrices": {"RM": 99}}]})";
        // The sale sells item 7 for 450 CO where the catalogue asks 600. Item 404 is in no
        // catalogue, so its entry must be dropped without losing the rest of the store.
        std::ofstream(dir / "seed" / "stores.json") << R"({"CatalogVersion": "Arsenal", "Stores": [
            {"StoreId": "Sale", "Store": [{"ItemId": "7", "VirtualCurrencyPrices": {"CO": 450}},
                                         {"ItemId": "404", "VirtualCurrencyPrices": {"CO": 1}}]}]})";
        // ZR has no deposit and so starts at 0. The code "bad" is in small letters and must be
        // left out, which is why the expected balances hold three currencies.
        std::ofstream(dir / "seed" / "currencies.json") << R"({"VirtualCurrencies": [
            {"CurrencyCode": "CO", "InitialDeposit": 500}, {"CurrencyCode": "DI", "InitialDeposit": 5},
            {"CurrencyCode": "ZR"}, {"CurrencyCode": "bad", "InitialDeposit": 1}]})";
    }
    // The log capture is cleared before the base set-up, not after it, so errors logged while the
    // seeds are loaded are still there for the catalogue test to find.
    void SetUp() override {
        engine::Debug::ClearCapture();
        EmbeddedBackendTest::SetUp();
    }
    // Uses EXPECT because googletest's ASSERT macros return without a value and can't be used in a
    // function that returns one. The check on the result below then keeps a failed call from being
    // read.
    std::map<std::string, int> Balances() {
        auto r = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
        EXPECT_TRUE(r.result);
        std::map<std::string, int> out;
        if (r.result)
            for (const auto& [code, amount] : r.result->VirtualCurrency) out[code] = amount;
        return out;
    }
    // Keeps the order of the inventory and any repeats, so tests can check the order of buying. A
    // failed call gives an empty list.
    std::vector<std::string> OwnedIds() {
        auto r = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
        std::vector<std::string> out;
        if (r.result)
            for (const auto& item : r.result->Inventory) out.push_back(item.ItemId);
        return out;
    }
};

// Ten seed entries go in and three come out. Each one left out must be named in an error with its
// position and reason.
TEST_F(BackendStoreTest, TheCatalogueKeepsSeedOrderAndPriceOrderAndLeavesOutBadEntries) {
    DeviceLogin();
    auto r = Ask<GetCatalogItemsResult>(&EmbeddedBackend::GetCatalogItems, GetCatalogItemsRequest{"Arsenal"});
    ASSERT_TRUE(r.result);
    const auto& items = r.result->Catalog;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].ItemId, "7");
    // The comparison is by position: DI comes first as in the seed, although CO sorts before it.
    EXPECT_EQ(items[0].VirtualCurrencyPrices, (CurrencyPrices{{"DI", 6}, {"CO", 600}}));
    EXPECT_EQ(items[0].CustomData, R"({"IsItemLive":"true"})"); // an object is kept as its JSON
    EXPECT_EQ(items[1].ItemId, "3");
    EXPECT_EQ(items[1].DisplayName, "Club"); // the repeated id was left out
    // CustomData given as text is passed on as it is, not quoted a second time.
    EXPECT_EQ(items[1].CustomData, R"({"Subtitle":"text as written"})");
    EXPECT_EQ(items[2].ItemId, "9");
    // A price of 0 is valid and is kept, unlike the -5 and 1.5 of the bad entries.
    EXPECT_EQ(items[2].VirtualCurrencyPrices, (CurrencyPrices{{"ZR", 0}}));
    // The same message covers a negative price and a fractional one. Positions refer to the seed
    // array as written, so entry 9 keeps its number although entries before it were dropped.
    for (const char* why : {"catalogue entry 3 the \"CO\" price is not a whole number",
                            "catalogue entry 4 currency code \"co\" is not 2 to 4 capital letters",
                            "catalogue entry 5 the \"CO\" price is not a whole number",
                            "catalogue entry 6 has an \"ItemClass\", \"DisplayName\" or \"Description\" that is not text",
                            "catalogue entry 7 has no text \"ItemId\"", "catalogue entry 8 is not an object",
                            "catalogue entry 9 repeats the item id \"3\"",
                            "store 0 (\"Sale\") entry 1 names \"404\", which is not in the catalogue",
                            "currency 3 has no \"CurrencyCode\""})
        EXPECT_TRUE(engine::Debug::CapturedContains(why, engine::LogType::Error, false)) << why;

    // The record as the client library writes it.
    const auto json = nlohmann::ordered_json::parse(ToJson(items[0]));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"ItemId", "ItemClass", "CatalogVersion", "DisplayName", "Description",
                                              "VirtualCurrencyPrices", "CustomData"}));
    EXPECT_EQ(json["VirtualCurrencyPrices"].begin().key(), "DI");
    // Item 9 was seeded without CustomData, so an empty text here would be wrong.
    EXPECT_TRUE(nlohmann::json::parse(ToJson(items[2]))["CustomData"].is_null());

    // The primary catalogue is the one without a version.
    auto primary = Ask<GetCatalogItemsResult>(&EmbeddedBackend::GetCatalogItems, GetCatalogItemsRequest{""});
    ASSERT_TRUE(primary.result);
    ASSERT_EQ(primary.result->Catalog.size(), 1u);
    EXPECT_EQ(primary.result->Catalog[0].ItemId, "com.velqo.coins_100");
}

TEST_F(BackendStoreTest, AStoreListsItsItemsAtItsPricesAndAnUnknownStoreIsAnError) {
    DeviceLogin();
    auto sale = Ask<GetStoreItemsResult>(&EmbeddedBackend::GetStoreItems, GetStoreItemsRequest{"Arsenal", "Sale"});
    ASSERT_TRUE(sale.result);
    // Two entries were seeded; the one naming 404 is gone.
    ASSERT_EQ(sale.result->Store.size(), 1u);
    EXPECT_EQ(sale.result->Store[0].ItemId, "7");
    // The store's prices replace the catalogue's instead of adding to them: neither 6 DI nor 600
    // CO is offered here.
    EXPECT_EQ(sale.result->Store[0].VirtualCurrencyPrices, (CurrencyPrices{{"CO", 450}}));
    EXPECT_EQ(sale.result->StoreId, "Sale");
    EXPECT_EQ(ToJson(sale.result->Store[0]), R"({"ItemId":"7","VirtualCurrencyPrices":{"CO":450}})");
    auto none = Ask<GetStoreItemsResult>(&EmbeddedBackend::GetStoreItems, GetStoreItemsRequest{"Arsenal", "Winter"});
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->Error, ErrorCode::StoreNotFound);
}

// One player goes through all the cases, starting at 500 CO and 5 DI. A refusal must leave the
// balances exactly as they were.
TEST_F(BackendStoreTest, APurchaseNeedsTheListedPriceAndTheBalanceToCoverIt) {
    DeviceLogin();
    struct Case {
        const char* what;
        PurchaseItemRequest request;
        ErrorCode error; // None: bought
        std::map<std::string, int> balancesAfter;
    };
    // The first row spends 400 of 500 CO, and the 100 left must hold through the other rows. Most
    // refusals are set up to have one cause: 5 DI would be covered by the balance but the price is
    // 6, while 600 CO is the right price but more than the 100 left.
    const std::vector<Case> cases = {
        {"coins at the catalogue price", {"Arsenal", "3", "CO", 400, ""}, ErrorCode::None, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"not the listed price", {"Arsenal", "7", "DI", 5, ""}, ErrorCode::WrongPrice, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"a currency it is not sold for", {"Arsenal", "3", "DI", 4, ""}, ErrorCode::WrongVirtualCurrency, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"the balance does not cover it", {"Arsenal", "7", "CO", 600, ""}, ErrorCode::InsufficientFunds, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"the catalogue price in the sale store", {"Arsenal", "7", "CO", 600, "Sale"}, ErrorCode::WrongPrice, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"a store that does not sell it", {"Arsenal", "3", "CO", 400, "Sale"}, ErrorCode::StoreNotFound, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"an unknown item", {"Arsenal", "8", "CO", 1, ""}, ErrorCode::ItemNotFound, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"another catalogue's item", {"Arsenal", "com.velqo.coins_100", "RM", 99, ""}, ErrorCode::ItemNotFound, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
        {"a zero-price grant", {"Arsenal", "9", "ZR", 0, ""}, ErrorCode::None, {{"CO", 100}, {"DI", 5}, {"ZR", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, c.request);
        if (c.error == ErrorCode::None) {
            ASSERT_TRUE(r.result);
            ASSERT_EQ(r.result->Items.size(), 1u);
            // The bought item reports the currency and price that were asked for, including 0 for
            // the free item.
            EXPECT_EQ(r.result->Items[0].ItemId, c.request.ItemId);
            EXPECT_EQ(r.result->Items[0].UnitCurrency, c.request.VirtualCurrency);
            EXPECT_EQ(r.result->Items[0].UnitPrice, c.request.Price);
        } else {
            ASSERT_TRUE(r.error);
            EXPECT_EQ(r.error->Error, c.error);
        }
        // Checked after successes and refusals alike, so a call that takes the coins and then
        // fails would be caught.
        EXPECT_EQ(Balances(), c.balancesAfter);
    }
    // The sale price in the sale store, once the coins are there.
    Ask<ModifyUserVirtualCurrencyResult>(&EmbeddedBackend::AddUserVirtualCurrency, AddUserVirtualCurrencyRequest{"CO", 350});
    // 100 CO left plus the 350 just added is exactly 450, so this also shows that a balance equal
    // to the price is enough and may fall to 0.
    auto sale = Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, PurchaseItemRequest{"Arsenal", "7", "CO", 450, "Sale"});
    ASSERT_TRUE(sale.result);
    EXPECT_EQ(Balances()["CO"], 0);
    // Items come in the order they were bought. Item 9 cost nothing but is owned like the others,
    // and none of the refused purchases appears.
    EXPECT_EQ(OwnedIds(), (std::vector<std::string>{"3", "9", "7"}));

    auto inventory = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
    ASSERT_TRUE(inventory.result);
    // The axe was bought last, so it is at the back. Its name and class were not in the request;
    // they come from the catalogue entry.
    const ItemInstance& axe = inventory.result->Inventory.back();
    EXPECT_EQ(axe.DisplayName, "Fire Axe");
    EXPECT_EQ(axe.ItemClass, "Weapon_Axe");
    const auto json = nlohmann::json::parse(ToJson(axe));
    EXPECT_EQ(json["DisplayName"], "Fire Axe");
    EXPECT_EQ(json["ItemId"], "7");
    EXPECT_FALSE(json["ItemInstanceId"].get<std::string>().empty());
}

// Amounts must be above 0, and the result must stay between 0 and what an int can hold.
TEST_F(BackendStoreTest, BalancesStartAtTheDepositsAndChangeOnlyWithinRange) {
    DeviceLogin();
    EXPECT_EQ(Balances(), (std::map<std::string, int>{{"CO", 500}, {"DI", 5}, {"ZR", 0}}));
    struct Case {
        const char* what;
        bool add;
        std::string code;
        int amount;
        ErrorCode error;
        int balanceAfter; // of `code`
    };
    // The CO rows run on from each other: 500 + 25 = 525, then 525 - 500 = 25, and taking 26 is
    // one too many. Adding 2147483647 to 5 DI would pass the largest 32-bit int, so it is refused
    // instead of wrapping to a negative balance.
    const std::vector<Case> cases = {
        {"add", true, "CO", 25, ErrorCode::None, 525},
        {"subtract", false, "CO", 500, ErrorCode::None, 25},
        {"subtract more than there is", false, "CO", 26, ErrorCode::InsufficientFunds, 25},
        {"add nothing", true, "CO", 0, ErrorCode::InvalidParams, 25},
        {"subtract a negative amount", false, "CO", -5, ErrorCode::InvalidParams, 25},
        {"past the largest balance", true, "DI", 2147483647, ErrorCode::InvalidParams, 5},
        {"an unknown currency", true, "XX", 1, ErrorCode::VirtualCurrencyNotFound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = c.add ? Ask<ModifyUserVirtualCurrencyResult>(&EmbeddedBackend::AddUserVirtualCurrency,
                                                              AddUserVirtualCurrencyRequest{c.code, c.amount})
                       : Ask<ModifyUserVirtualCurrencyResult>(&EmbeddedBackend::SubtractUserVirtualCurrency,
                                                              SubtractUserVirtualCurrencyRequest{c.code, c.amount});
        if (c.error == ErrorCode::None) {
            ASSERT_TRUE(r.result);
            EXPECT_EQ(r.result->Balance, c.balanceAfter);
            // The change carries a sign: taking 500 is reported as -500.
            EXPECT_EQ(r.result->BalanceChange, c.add ? c.amount : -c.amount);
        } else {
            ASSERT_TRUE(r.error);
            EXPECT_EQ(r.error->Error, c.error);
        }
        // For the unknown code XX the map has no entry, and indexing it gives the 0 that the row
        // expects.
        EXPECT_EQ(Balances()[c.code], c.balanceAfter);
    }
    // Each player has balances of their own.
    DeviceLogin("device-2");
    // The first player is down to 25 CO by now, so a full 500 here shows that nothing is shared.
    EXPECT_EQ(Balances(), (std::map<std::string, int>{{"CO", 500}, {"DI", 5}, {"ZR", 0}}));
}

// There is no DeviceLogin here on purpose. The requests name seeded items and stores, so the
// missing sign-in is the reason they are refused.
TEST_F(BackendStoreTest, EveryCallNeedsASignedInPlayer) {
    EXPECT_EQ(Ask<GetCatalogItemsResult>(&EmbeddedBackend::GetCatalogItems, GetCatalogItemsRequest{"Arsenal"}).error->Error,
              ErrorCode::NotAuthenticated);
    EXPECT_EQ(Ask<GetStoreItemsResult>(&EmbeddedBackend::GetStoreItems, GetStoreItemsRequest{"Arsenal", "Sale"}).error->Error,
              ErrorCode::NotAuthenticated);
    EXPECT_EQ(Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{}).error->Error,
              ErrorCode::NotAuthenticated);
    EXPECT_EQ(Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, PurchaseItemRequest{"Arsenal", "3", "CO", 400, ""})
                  .error->Error,
              ErrorCode::NotAuthenticated);
    EXPECT_EQ(Ask<ModifyUserVirtualCurrencyResult>(&EmbeddedBackend::AddUserVirtualCurrency,
                                                   AddUserVirtualCurrencyRequest{"CO", 1})
                  .error->Error,
              ErrorCode::NotAuthenticated);
    // GrantItem reports failure as false instead of through an error callback.
    EXPECT_FALSE(backend->GrantItem("Arsenal", "3"));
}

// Separates what a reopen replaces, the catalogue, from what it must keep, the player's items and
// balances.
TEST_F(BackendStoreTest, OwnedItemsAndBalancesOutliveAReopenThatReseedsTheCatalogue) {
    DeviceLogin();
    ASSERT_TRUE(Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, PurchaseItemRequest{"Arsenal", "3", "CO", 400, ""})
                    .result);
    // A grant takes no payment, as the final balance of 100 CO shows: 500 less the 400 paid for
    // the club.
    ASSERT_TRUE(backend->GrantItem("", "com.velqo.coins_100"));
    EXPECT_FALSE(backend->GrantItem("Arsenal", "nothing"));
    // The designers change the catalogue: the next open serves the new one.
    std::ofstream(dir / "seed" / "catalog.json") << R"({"CatalogVersion": "Arsenal", "Catalog": [
        {"ItemId": "3", "DisplayName": "Club", "VirtualCurrencyPrices": {"CO": 300}}]})";
    // The seed file was overwritten before this, because the new catalogue is picked up on
    // opening.
    Reopen();
    DeviceLogin();
    auto catalog = Ask<GetCatalogItemsResult>(&EmbeddedBackend::GetCatalogItems, GetCatalogItemsRequest{"Arsenal"});
    ASSERT_TRUE(catalog.result);
    // Items 7 and 9 are no longer in the seed, so they must be gone; old rows left beside the new
    // ones would make this 3.
    ASSERT_EQ(catalog.result->Catalog.size(), 1u);
    EXPECT_EQ(catalog.result->Catalog[0].VirtualCurrencyPrices, (CurrencyPrices{{"CO", 300}}));
    EXPECT_EQ(OwnedIds(), (std::vector<std::string>{"3", "com.velqo.coins_100"}));
    // Signing in again must not pay the deposit a second time, and the club's new price of 300
    // changes nothing about the 400 already paid.
    EXPECT_EQ(Balances()["CO"], 100);
}

TEST_F(BackendStoreTest, AStoredAmountOutOfRangeIsAStoreErrorNotAWrappedNumber) {
    DeviceLogin();
    Balances(); // the player's balances are made on their first read
    // 99999999999 fits SQLite's 64-bit integers but not a 32-bit int, so a plain narrowing would
    // turn it into some other number.
    ASSERT_TRUE(RawExec(backend->file(), "UPDATE balances SET balance = 99999999999 WHERE code = 'CO'"));
    auto r = Ask<GetUserInventoryResult>(&EmbeddedBackend::GetUserInventory, GetUserInventoryRequest{});
    ASSERT_TRUE(r.error);
    EXPECT_NE(r.error->ErrorMessage.find("the CO balance is out of range"), std::string::npos);
    ASSERT_TRUE(RawExec(backend->file(), "UPDATE item_prices SET amount = -1 WHERE item_id = '3'"));
    // The request offers the same -1 that is stored, so the two prices agree and WrongPrice would
    // be no answer. The damaged data must come back as ServiceUnavailable.
    auto p = Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, PurchaseItemRequest{"Arsenal", "3", "CO", -1, ""});
    ASSERT_TRUE(p.error);
    EXPECT_EQ(p.error->Error, ErrorCode::ServiceUnavailable);
}

TEST_F(BackendStoreTest, StoreCallsAnswerLaterAndFollowTheirFaultSwitches) {
    DeviceLogin();
    std::optional<PurchaseItemResult> bought;
    // Calls the back end directly instead of through Ask, so the test itself decides when the
    // engine steps and can look at the moment before the answer.
    backend->PurchaseItem({"Arsenal", "3", "CO", 400, ""}, [&](const PurchaseItemResult& r) { bought = r; }, nullptr);
    EXPECT_FALSE(bought); // never inside the call
    // One frame is enough to deliver the answer.
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_TRUE(bought);
    for (Call call : {Call::GetCatalogItems, Call::GetStoreItems, Call::GetUserInventory, Call::PurchaseItem,
                      Call::AddUserVirtualCurrency, Call::SubtractUserVirtualCurrency}) {
        SCOPED_TRACE(CallName(call));
        backend->SetFault(call, Fault::Fail("Store down"));
    }
    // Item 9 is free and could otherwise be bought, so the refusal comes from the fault switch
    // alone.
    auto failed = Ask<PurchaseItemResult>(&EmbeddedBackend::PurchaseItem, PurchaseItemRequest{"Arsenal", "9", "ZR", 0, ""});
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->ErrorMessage, "Store down");
    EXPECT_EQ(Ask<GetCatalogItemsResult>(&EmbeddedBackend::GetCatalogItems, GetCatalogItemsRequest{"Arsenal"}).error->ErrorMessage,
              "Store down");
    // The direct purchase and the failed one both count: a call made to fail is still a call.
    EXPECT_EQ(backend->CallCount(Call::PurchaseItem), 2);
    // The inventory call was switched to fail too, so the faults must be cleared before OwnedIds()
    // can read anything.
    backend->ClearFaults();
    EXPECT_EQ(OwnedIds(), (std::vector<std::string>{"3"})); // the failed grant bought nothing
}

} // namespace
