// The store catalogue model: reading the catalogue at sign-in, the sale pass and purchases,
// against the embedded back end answering on later frames.
#include "FrontendFixture.h"
#include "frontend/store/PurchaseItem.h"
#include "platform/clients/AnalyticsClient.h"

using namespace frontend_test;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

// Drives the store model from loading the catalogue, through the sale pass, to purchases, with
// back-end answers arriving as frames are run. Most tests sign in first, which waits for both the
// catalogue and the sale prices, then start purchases and run frames until a callback fires or an
// item is marked. Balances are asked of the back end itself, so they show what was really paid.
// Analytics come from one growing shared list, read from a position remembered before the
// purchase. The final test calls the static readers directly and needs no sign-in.
class ArsenalTest : public FrontendFixture {
protected:
    // The answer comes on a later frame, so one frame is run before returning; the callback writes
    // to a local by reference and must finish while that local exists. -1 means the currency was
    // not in the result or no answer came.
    int Balance(const std::string& code) {
        std::optional<int> balance;
        backend->GetUserInventory({}, [&](const platform::backend::GetUserInventoryResult& r) {
            for (const auto& [c, v] : r.VirtualCurrency) if (c == code) balance = v;
        }, nullptr);
        Frames(1);
        return balance.value_or(-1);
    }
    // The store analytics sent since `from`: "<event> gold=<g> silver=<s>" or "<event> <amount>".
    static std::vector<std::string> StoreEvents(size_t from) {
        std::vector<std::string> out;
        const auto& events = platform::analytics::AnalyticsClient::Get().events;
        // Events are not filtered by name, so anything else logged after `from` appears in the
        // result too, with just the four chosen parameters added in the order the event holds
        // them.
        for (size_t i = from; i < events.size(); ++i) {
            std::string line = events[i].name;
            for (const auto& p : events[i].parameters)
                if (p.name == "gold" || p.name == "silver" || p.name == "sign_in_method" || p.name == "name")
                    line += " " + p.name + "=" + p.value;
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ArsenalTest, AReleaseBuildListsLiveItemsByKindSortedWithHonorItemsInCatalogueOrder) {
    SignIn();
    // The catalogue gives the shop items as 30, 10, 20, 12, 50 and the list comes out ascending by
    // id, while the honor items stay as given, 41 before 40.
    EXPECT_EQ(Ids(arsenal->ArsenalItems), (std::vector<int>{10, 12, 20, 30, 50}));
    EXPECT_EQ(Ids(arsenal->HonorItems), (std::vector<int>{41, 40}));
    struct Kind {
        int id;
        InventoryItemType type;
        const char* label;
    };
    // The kind is worked out from words in ItemClass. Item 30 has the class "Weapon_Axe_Pipe",
    // which contains two of them, and item 10 matches none, so it falls back to a character skin.
    for (const Kind& k : {Kind{30, InventoryItemType::WEAPON_AXE, "AXE"}, // "Axe" and "Pipe": the axe test comes first
                          Kind{10, InventoryItemType::CHARACTER_SKIN, "CHARACTER SKIN"}, // "club" in lower case
                          Kind{20, InventoryItemType::DEEPLINK, "Deeplink"},
                          Kind{12, InventoryItemType::WEAPON_PIPE, "PIPE"}}) {
        EXPECT_EQ(Shop(k.id).ItemType, k.type) << k.id;
        EXPECT_EQ(Shop(k.id).ItemClassType, k.label) << k.id;
    }
    const ArsenalItem& axe = Shop(30);
    EXPECT_EQ(axe.Name, "Axe Pipe");
    EXPECT_EQ(axe.Description, "Both words");
    EXPECT_EQ(axe.SubTitle, "Axe skin");
    EXPECT_EQ(axe.ItemImagePath, "T30");
    EXPECT_EQ(axe.LoadoutThumbnail, "L30");
    EXPECT_EQ(axe.Showcase, "S30");
    EXPECT_EQ(axe.OnPurchase, "P30");
    EXPECT_EQ(axe.Deeplink, "https://partner.example/axe");
    EXPECT_EQ(axe.CoinPrice, 600.f);
    EXPECT_EQ(axe.DiamondPrice, 6.f);
    EXPECT_EQ(axe.CoinCurrencyType, "CO");
    EXPECT_EQ(axe.DiamondCurrencyType, "DI");
    ASSERT_TRUE(axe.Stats);
    EXPECT_EQ(axe.Stats->Damage, 33.5f);
    EXPECT_EQ(axe.Stats->Durability, 22.f);
    EXPECT_EQ(axe.Stats->Level, 2);
    EXPECT_FALSE(axe.IsPurchased);
    EXPECT_FALSE(axe.IsHonorReward);
    EXPECT_FALSE(Shop(10).Stats); // absent: no stats
    EXPECT_EQ(Shop(20).CoinPrice, 0.f); // no prices listed
    EXPECT_TRUE(arsenal->HonorItems[0].IsHonorReward);
    EXPECT_EQ(arsenal->HonorItems[0].Deeplink, ""); // shop items only
    EXPECT_TRUE(engine::Debug::CapturedContains("Arsenal : catalogue item 15 skipped: its \"CustomData\" does not parse",
                                                engine::LogType::Warning));

    // A development build lists every item; a new sign-in's catalogue replaces the lists.
    engine::Debug::isDebugBuild() = true;
    // Counts loads from here on. The sale flag may still be set from the first sign-in, so waiting
    // for it alone could end before the new catalogue has arrived.
    int loads = 0;
    arsenal->ArsenalLoaded.Add([&] { ++loads; });
    facade->GetService<ps::IAuthService>()->Login();
    ASSERT_TRUE(FramesUntil([&] { return loads == 1 && arsenal->IsSalePriceApplied; }));
    // Items 5 and 6, held back by their live flags in a release build, now join the list; 15 stays
    // out because its custom data cannot be read in either build.
    EXPECT_EQ(Ids(arsenal->ArsenalItems), (std::vector<int>{5, 6, 10, 12, 20, 30, 50}));
    EXPECT_EQ(Ids(arsenal->HonorItems), (std::vector<int>{41, 40}));
    EXPECT_EQ(Shop(30).DiscountedPrice, 250.f); // the sale pass ran again
}

TEST_F(ArsenalTest, ACatalogueOfHiddenItemsStillSaysItLoadedAndAFailedOneNever) {
    // An empty object parses but carries no live flag, so a release build hides every item while
    // the catalogue itself still has rows.
    ASSERT_TRUE(Sql("UPDATE catalog_items SET custom_data = '{}'"));
    int loads = 0;
    // Connected before signing in, otherwise the load event would pass unseen.
    arsenal->ArsenalLoaded.Add([&] { ++loads; });
    SignIn();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(arsenal->ArsenalItems.empty());
    EXPECT_TRUE(arsenal->HonorItems.empty());

    // An empty catalogue raises nothing; a failed one logs.
    ASSERT_TRUE(Sql("DELETE FROM catalog_items"));
    facade->GetService<ps::IAuthService>()->Login();
    // No event announces an empty or failed catalogue, so there is no condition to wait for and a
    // fixed number of frames is run instead.
    Frames(4);
    EXPECT_EQ(loads, 1);
    backend->SetFault(Call::GetCatalogItems, Fault::Fail("down"));
    facade->GetService<ps::IAuthService>()->Login();
    Frames(4);
    EXPECT_TRUE(engine::Debug::CapturedContains("Arsenal : Store Initialization Failed", engine::LogType::Error));
    EXPECT_EQ(loads, 1);
}

TEST_F(ArsenalTest, TheSalePassPricesTheItemsOnSaleAndLeavesTheRestAtMinusOne) {
    std::vector<float> atLoad;
    // The prices are copied inside the load handler because by the time SignIn returns the sale
    // pass has already changed them.
    arsenal->ArsenalLoaded.Add([&] {
        for (const auto& item : arsenal->ArsenalItems) atLoad.push_back(item.DiscountedPrice);
    });
    SignIn();
    EXPECT_EQ(atLoad, std::vector<float>(5, -1.f)); // no sale price before the pass
    ASSERT_EQ(arsenal->SaleItems.size(), 2u);
    EXPECT_EQ(Shop(30).DiscountedPrice, 250.f);
    // Being in the sale store is not enough: item 12 is listed there with a diamond price alone,
    // so it keeps -1, the mark for no sale price.
    EXPECT_EQ(Shop(12).DiscountedPrice, -1.f); // its sale entry has no coin price
    EXPECT_EQ(Shop(10).DiscountedPrice, -1.f);
    // The pass runs once per catalogue.
    arsenal->ArsenalItems[0].DiscountedPrice = 7.f;
    Frames(2);
    EXPECT_EQ(arsenal->ArsenalItems[0].DiscountedPrice, 7.f);
}

// Runs the store with a sale file that holds no stores, so the catalogue loads but the request for
// the sale store fails.
class EmptySaleArsenalTest : public ArsenalTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which writes the seed file from it. An empty string
        // there would select the default stores.
        stores = R"({"CatalogVersion": "Arsenal", "Stores": []})";
        ArsenalTest::SetUp();
    }
};

TEST_F(EmptySaleArsenalTest, WithoutASaleStoreNothingIsOnSaleAndTheCoinPriceIsPaid) {
    // SignIn is not used here because it also waits for the sale pass, which does not run without
    // a sale store.
    facade->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return arsenal->IsArsenalLoaded; }));
    Frames(2);
    EXPECT_FALSE(arsenal->IsSaleStoreInitialized); // the sale store failed: no pass
    for (const auto& item : arsenal->ArsenalItems) EXPECT_EQ(item.DiscountedPrice, -1.f) << item.ItemId;
    // A coin purchase sends the coin price, not flagged as a sale (the diamond price was never taken for one).
    std::optional<bool> bought;
    arsenal->PurchaseItemByItemIdAndCallback(12, [&](bool ok, const std::string&) { bought = ok; });
    ASSERT_TRUE(FramesUntil([&] { return bought.has_value(); }));
    EXPECT_TRUE(*bought);
    // 1000 coins less the full price of 400.
    EXPECT_EQ(Balance("CO"), 600);
}

TEST_F(ArsenalTest, EachPurchasePathPaysItsCurrencyAndLogsItsAnalyticsInOrder) {
    // Created before signing in so that the milestone is counted even if it is raised during
    // sign-in.
    services_test::MilestoneCounter servicesUp{ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
    SignIn();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    int updates = 0;
    Arsenal::OnArsenalUpdated.Connect(arsenal, [&] { ++updates; });
    // One way to buy, with the events it must log and the balance it must leave. Balances carry
    // over between cases, so their order matters: coins go 1000, 750, 350, 250 and diamonds 10 to
    // 4.
    struct Case {
        const char* what;
        std::function<void(Arsenal&, Arsenal::PurchaseCallback)> buy;
        std::vector<std::string> analytics;
        const char* currency;
        int balanceAfter;
        int bought;
    };
    // ArsenalItems[3] is item 30 in the sorted list. The order of events depends on the path: for
    // diamonds and sale coins the currency event comes before the item event, for full-price coins
    // after it.
    const std::vector<Case> cases = {
        {"diamonds ignore the sale price",
         [](Arsenal& a, auto) { a.PurchaseItem(a.ArsenalItems[3], true); },
         {"c_iap_transaction sign_in_method=GUEST_LOGIN name=Axe Pipe gold=6 silver=0", "c_gold_out gold=6",
          "c_item_acquired sign_in_method=GUEST_LOGIN name=Axe Pipe gold=6 silver=0"},
         "DI", 4, 30},
        {"coins at the sale price, flagged as a sale",
         [](Arsenal& a, auto cb) { a.PurchaseItemWithCallback(a.ArsenalItems[3], cb); },
         {"c_iap_transaction sign_in_method=GUEST_LOGIN name=Axe Pipe gold=0 silver=250", "c_silver_out silver=250",
          "c_item_acquired sign_in_method=GUEST_LOGIN name=Axe Pipe gold=0 silver=250"},
         "CO", 750, 30},
        {"coins at the coin price, not on sale",
         [](Arsenal& a, auto cb) { a.PurchaseItemByItemIdAndCallback(12, cb); },
         {"c_iap_transaction sign_in_method=GUEST_LOGIN name=Cheap pipe gold=0 silver=400",
          "c_item_acquired sign_in_method=GUEST_LOGIN name=Cheap pipe gold=0 silver=400", "c_silver_out silver=400"},
         "CO", 350, 12},
        {"by id without a callback", [](Arsenal& a, auto) { a.PurchaseItemByItemId(50); },
         {"c_iap_transaction sign_in_method=GUEST_LOGIN name=Second axe gold=0 silver=100",
          "c_item_acquired sign_in_method=GUEST_LOGIN name=Second axe gold=0 silver=100", "c_silver_out silver=100"},
         "CO", 250, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t from = platform::analytics::AnalyticsClient::Get().events.size();
        std::vector<std::string> results;
        const int updatesBefore = updates;
        c.buy(*arsenal, [&](bool ok, const std::string& message) { results.push_back((ok ? "true:" : "false:") + message); });
        // Logged when the purchase starts, before its result.
        EXPECT_EQ(StoreEvents(from), c.analytics);
        // Waits for the mark on the item, not for the callback, because two of the four paths are
        // given none.
        ASSERT_TRUE(FramesUntil([&] { return Shop(c.bought).IsPurchased; }));
        EXPECT_EQ(Balance(c.currency), c.balanceAfter);
        EXPECT_EQ(updates, updatesBefore + 1);
        // Empty for the paths without a callback. Where one was passed, it must have been called
        // exactly once, with an empty message.
        if (!results.empty()) {
            EXPECT_EQ(results, (std::vector<std::string>{"true:"}));
        }
        // Item 30 is bought in two cases. Left marked, it would end the second wait at once,
        // before that purchase had completed.
        const_cast<ArsenalItem&>(Shop(c.bought)).IsPurchased = false;
    }
    // A failure: the callback says so and nothing is marked.
    std::vector<std::string> results;
    // Item 10 costs 400 and 250 coins are left, so the back end refuses it.
    arsenal->PurchaseItemByItemIdAndCallback(10, [&](bool ok, const std::string& message) {
        results.push_back((ok ? "true:" : "false:") + message);
    });
    ASSERT_TRUE(FramesUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, (std::vector<std::string>{"false:Purchase Failed"}));
    EXPECT_FALSE(Shop(10).IsPurchased);
}

TEST_F(ArsenalTest, PricesAreRoundedHalfToEvenBeforeTheyAreSent) {
    // Ties go to the even neighbour: 12.5 lies between 12 and 13 and becomes 12, while 13.5
    // becomes 14.
    EXPECT_EQ(Arsenal::RoundPrice(12.5f), 12);
    EXPECT_EQ(Arsenal::RoundPrice(13.5f), 14);
    EXPECT_EQ(Arsenal::RoundPrice(-0.5f), 0);
    // A price too large for an int is held at the largest int.
    EXPECT_EQ(Arsenal::RoundPrice(1e20f), std::numeric_limits<int>::max());
    SignIn();
    // The back end takes only the listed 400: 399.5 and 400.5 both round to it, 401.5 does not.
    struct Case {
        float coinPrice;
        bool bought;
    };
    // 399.5 goes up to 400 and 400.5 down to 400, since 400 is the even neighbour of both; 401.5
    // goes up to 402.
    for (const Case& c : {Case{399.5f, true}, Case{400.5f, true}, Case{401.5f, false}}) {
        // The price is changed in the live list because the purchase looks the item up there by
        // id. Item 12 has no sale price, so its CoinPrice is what gets sent.
        const_cast<ArsenalItem&>(Shop(12)).CoinPrice = c.coinPrice;
        std::optional<bool> result;
        arsenal->PurchaseItemByItemIdAndCallback(12, [&](bool ok, const std::string&) { result = ok; });
        ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.bought) << c.coinPrice;
    }
}

TEST_F(ArsenalTest, TwoPurchasesInFlightEachCompleteWithTheirOwnResult) {
    SignIn();
    std::vector<std::string> results;
    auto record = [&](std::string what) {
        // `what` is captured by value because the parameter is gone once record returns; results
        // outlives the callbacks and is taken by reference.
        return [&results, what](bool ok, const std::string&) { results.push_back(what + (ok ? ":true" : ":false")); };
    };
    // No frame runs between the three calls, so they are all pending together. The balance goes
    // from 1000 to 600 and then 350, which is too little for the pipe.
    arsenal->PurchaseItemByItemIdAndCallback(10, record("coat")); // 400 of 1000
    arsenal->PurchaseItemByItemIdAndCallback(30, record("axe"));  // 250
    arsenal->PurchaseItemByItemIdAndCallback(12, record("pipe")); // 400: 50 short
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results, (std::vector<std::string>{"coat:true", "axe:true", "pipe:false"}));
    EXPECT_TRUE(Shop(10).IsPurchased);
    EXPECT_TRUE(Shop(30).IsPurchased);
    EXPECT_FALSE(Shop(12).IsPurchased);
}

TEST_F(ArsenalTest, HonorRewardsAreGrantedAtZeroAndAreNotForSaleInTheShop) {
    services_test::MilestoneCounter servicesUp{ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
    SignIn();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    int updates = 0;
    Arsenal::OnArsenalUpdated.Connect(arsenal, [&] { ++updates; });
    const size_t from = platform::analytics::AnalyticsClient::Get().events.size();
    std::optional<std::string> result;
    // HonorItems[1] is item 40, priced at 0 ZR, so the grant succeeds on an empty balance.
    arsenal->FakePurchaseItemWithCallback(arsenal->HonorItems[1], [&](bool ok, const std::string& m) {
        result = (ok ? "true:" : "false:") + m;
    });
    ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, "true:");
    EXPECT_EQ(updates, 1); // nothing in the shop list to mark, still dispatched
    // Unlike a shop purchase, a grant logs no events.
    EXPECT_TRUE(StoreEvents(from).empty());
    EXPECT_EQ(Balance("ZR"), 0);

    // Through the shop's entry points an honor item is no item; a shop item is no honor reward.
    engine::Debug::ClearCapture();
    // Compared again after the calls: an unchanged count shows that they were turned away before
    // reaching the back end.
    const int purchases = backend->CallCount(Call::PurchaseItem);
    bool called = false;
    auto never = [&](bool, const std::string&) { called = true; };
    arsenal->PurchaseItem(arsenal->HonorItems[0], false);
    arsenal->PurchaseItemWithCallback(arsenal->HonorItems[0], never);
    arsenal->FakePurchaseItemWithCallback(arsenal->ArsenalItems[0], never);
    // 41 is a real id but belongs to an honor item, so the shop lookup misses it just as it misses
    // 999.
    arsenal->PurchaseItemByItemId(41);
    arsenal->PurchaseItemByItemIdAndCallback(999, never);
    // Gives a wrongly sent purchase time to answer before the checks that nothing happened.
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(backend->CallCount(Call::PurchaseItem), purchases);
    std::vector<std::string> errors;
    for (const auto& e : engine::Debug::Captured())
        if (e.type == engine::LogType::Error) errors.push_back(e.message);
    // One error for each rejected call, in call order, naming the entry point that was used.
    EXPECT_EQ(errors, (std::vector<std::string>{"Arsenal : PurchaseItem called with invalid Item",
                                                "Arsenal : PurchaseItemWithCallback called with invalid Item",
                                                "Arsenal : FakePurchaseItemWithCallback called with invalid Item",
                                                "Arsenal : PurchaseItemByItemId called with invalid ItemId",
                                                "Arsenal : PurchaseItemByItemIdAndCallback called with invalid ItemId"}));
}

TEST_F(ArsenalTest, APurchaseOutlivesTheArsenalAndStillAnswersItsCaller) {
    SignIn();
    std::optional<bool> result;
    arsenal->PurchaseItemByItemIdAndCallback(10, [&](bool ok, const std::string&) { result = ok; });
    // Destroys the object while the purchase is pending. The arsenal, facade and inventory
    // pointers belong to it and must not be used afterwards, so the check rests on the local
    // result alone.
    engine::Engine::Get().DestroyImmediate(object);
    ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
}

TEST(ArsenalReaders, CustomDataAndPriceReadersTakeWhatIsThereAndDefaultTheRest) {
    const CustomDataJson empty = CustomDataJson::object();
    EXPECT_FALSE(Arsenal::IsItemLiveInProduction(empty));
    // The live flag counts only as the string "true", not as a JSON boolean. IsHonorReward is the
    // reverse: the string is refused, and the fixture's honor items use a real boolean.
    EXPECT_FALSE(Arsenal::IsItemLiveInProduction(CustomDataJson::parse(R"({"IsItemLive": true})")));
    EXPECT_TRUE(Arsenal::IsItemLiveInProduction(CustomDataJson::parse(R"({"IsItemLive": "true"})")));
    EXPECT_FALSE(Arsenal::GetIsHonorRewardFromCustomData(CustomDataJson::parse(R"({"IsHonorReward": "true"})")));
    EXPECT_EQ(Arsenal::GetSubtitleFromCustomData(CustomDataJson::parse(R"({"Subtitle": 5})")), "");
    EXPECT_FALSE(Arsenal::GetStatsFromCustomData(CustomDataJson::parse(R"({"Stats": "strong"})")));
    // The level does not fit an int and the damage does not fit a float. Each falls back to 0 by
    // itself, and the stats object is still returned.
    const auto stats = Arsenal::GetStatsFromCustomData(CustomDataJson::parse(R"({"Stats": {"Level": 99999999999, "Damage": 1e300}})"));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->Level, 0); // out of range: not used
    EXPECT_EQ(stats->Damage, 0.f);
    // The first currency in the text wins. Sorting the keys would put CO ahead of DI, so the
    // reader has to keep the written order.
    EXPECT_EQ(Arsenal::GetCurrencyTypeFromVirtualCurrencyJson(R"({"DI": 4, "CO": 400})"), "DI");
    EXPECT_EQ(Arsenal::GetCurrencyTypeFromVirtualCurrencyJson("{}"), "");
    EXPECT_EQ(Arsenal::GetCurrencyTypeFromVirtualCurrencyJson("[1"), "");
    EXPECT_EQ(Arsenal::GetDiscountedPriceFromSaleData(R"({"ItemId": "3", "VirtualCurrencyPrices": {"CO": 12.5}})"), 12.5f);
    // A sale entry without a coin price and text that does not parse both give -1, the same value
    // an item has when it is not on sale.
    EXPECT_EQ(Arsenal::GetDiscountedPriceFromSaleData(R"({"ItemId": "3", "VirtualCurrencyPrices": {"DI": 1}})"), -1.f);
    EXPECT_EQ(Arsenal::GetDiscountedPriceFromSaleData("nonsense"), -1.f);
    // A value outside the known kinds gets an empty label.
    EXPECT_EQ(Arsenal::GetItemClassType(static_cast<InventoryItemType>(9)), "");
    EXPECT_EQ(Arsenal::GetInventoryItemTypeFromString("DEEPLINK tile"), InventoryItemType::DEEPLINK);
    // Capitals are matched here, while the lower-case "club" in item 10's class is not.
    EXPECT_EQ(Arsenal::GetInventoryItemTypeFromString("CLUB"), InventoryItemType::WEAPON_CLUB);
    // The template loader makes a copy of a template, or nothing for a name that is none.
    engine::Engine::Reset();
    EXPECT_EQ(Arsenal::LoadTemplateObject("NoSuchTemplate"), nullptr);
    EXPECT_EQ(Arsenal::GetShowcaseObjectFromCustomData(empty), nullptr);
    // The custom data holds just the template's name; the reader loads that template and returns a
    // copy, recognisable by the "(Clone)" added to its name.
    engine::GameObject* copy = Arsenal::GetPurchaseObjectFromCustomData(CustomDataJson::parse(R"({"OnPurchase": "PointerPrefab"})"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "PointerPrefab(Clone)");
    EXPECT_EQ(Arsenal::GetThumbnailFromCustomData(CustomDataJson::parse(R"({"Thumbnail": "T"})")), "T");
    engine::Engine::Reset();
}

} // namespace
