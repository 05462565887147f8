// Coin packs for real money: the purchase service over the purchasing module stand-in and
// the embedded back end (receipts signed with the test store key), and the coin-pack
// screen from the catalogue to credited coins.
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ServiceTestSupport.h"
#include "engine/EngineTypes.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"
#include "platform/protected/ProtectedPrefs.h"
#include "services/AdManager.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "services/VantelAPIHelper.h"
#include "services/ZARNIAPPurchase.h"
#include "support/SceneBuild.h"
#include "support/TestKeys.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;
using platform::purchasing::InAppPurchasing;
namespace Ev = Velqo::Framework::Events;

namespace {

TEST(CoinPackValues, PricesGoToValidationInExactCents) {
    // Digits after the second decimal are cut off, not rounded: "1.005" gives 100 and "4.999"
    // gives 499. A single decimal counts tens of cents, so "12.5" gives 1250. A point needs digits
    // on both sides, and signs, commas, exponents and currency symbols are refused. "99999999999"
    // is well formed, but its value in cents does not fit a 32-bit int, so it gives nothing
    // instead of wrapping round.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"0.99", 99}, {"1.005", 100}, {"2", 200}, {"12.5", 1250}, {"0", 0}, {"4.999", 499}, {"", std::nullopt},
        {".5", std::nullopt}, {"1.", std::nullopt}, {"-1", std::nullopt}, {"1,99", std::nullopt},
        {"1e3", std::nullopt}, {"99999999999", std::nullopt}, {"$0.99", std::nullopt}};
    for (const auto& [text, cents] : cases) EXPECT_EQ(PriceInCents(text), cents) << text;
}

TEST(CoinPackValues, CoinsAndReceiptsThatAreNotWellFormedGiveNothing) {
    // Only a non-negative whole JSON number under CO counts. A quoted "500", a fraction, another
    // currency's key, a top-level array and text that is no JSON all give nullopt, which keeps "no
    // coins known" apart from an amount.
    const std::vector<std::pair<std::string, std::optional<int>>> coins{
        {R"({"CO": 500})", 500}, {R"({"CO": "500"})", std::nullopt}, {R"({"CO": 5.5})", std::nullopt},
        {R"({"DI": 5})", std::nullopt}, {"not json", std::nullopt}, {"[1]", std::nullopt}, {R"({"CO": -5})", std::nullopt}};
    for (const auto& [data, expected] : coins) EXPECT_EQ(CoinsOf({"p", "P", "99", data}), expected) << data;
    const std::string data = R"({"orderId":"o","packageName":"p","productId":"coins_500","purchaseTime":1,"purchaseState":0,"purchaseToken":"t"})";
    // A receipt is JSON nested in strings: Payload is a string holding an object, whose json
    // member is again a string holding the purchase data. Each level therefore needs its own dump,
    // which escapes the quotes of the level inside it.
    auto receipt = [](const std::string& payload) {
        return nlohmann::json{{"Store", "GooglePlay"}, {"TransactionID", "t"}, {"Payload", payload}}.dump();
    };
    auto good = GooglePurchase::FromJson(receipt(nlohmann::json{{"json", data}, {"signature", "c2ln"}}.dump()));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->PayloadData.JsonData.productId, "coins_500");
    EXPECT_EQ(good->PayloadData.signature, "c2ln");
    // The cases break the receipt from the outside in: cut-off text, no Payload, a Payload that is
    // no JSON, purchase data without its fields, no signature, and a purchaseTime given as a
    // string where a number is required.
    for (const std::string& bad :
         {std::string("{"), std::string(R"({"Store":"GooglePlay"})"), receipt("not json"),
          receipt(nlohmann::json{{"json", "{}"}, {"signature", "x"}}.dump()),
          receipt(nlohmann::json{{"json", data}}.dump()),
          receipt(nlohmann::json{{"json", R"({"orderId":"o","packageName":"p","productId":"c","purchaseTime":"1","purchaseState":0,"purchaseToken":"t"})"},
                                 {"signature", "x"}}.dump())})
        EXPECT_FALSE(GooglePurchase::FromJson(bad)) << bad;
}

// A resource tile and popup of the test's own, as the front end's would implement them.
class TestTile : public engine::Component, public IResourceTile {
public:
    // Flattens all that the screen passes into one line, so a test can compare a whole tile at
    // once, for example "0 USD $0.99 500 Coins" for index 0, prefix USD, price $0.99 and that
    // product name.
    void SetCoinPackText(int index, const std::string& prefix, const std::string& price, const StoreProduct& p) override {
        text = std::to_string(index) + " " + prefix + " " + price + " " + p.Name;
    }
    engine::Button* BuyButton() override { return BuyBtn.get(); }
    // Filled from the scene JSON through the field registered in SetUp.
    engine::Ref<engine::Button> BuyBtn;
    std::string text;
};
// Records each popup call in order; partner messages get a prefix to tell them from a purchase
// success.
class TestPopup : public engine::Component, public IPurchasePopup {
public:
    void SetupSuccessfulPurchase() override { shown.push_back("success"); }
    void ShowVantelPopup(const std::string& m) override { shown.push_back("partner " + m); }
    std::vector<std::string> shown;
};

// Signals and bus events all append to one events vector, so a test can check their order across
// both sources. The tests clear it after signing in, because the store's start is recorded there
// too.
class CoinPacksTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        platform::ProtectedPrefs::Close();
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        auto& r = engine::ComponentRegistry::Get();
        // The names given here are the type and field names that the scene JSON uses, so the two
        // must change together.
        r.Register<TestTile>("TestTile").Field("BuyBtn", &TestTile::BuyBtn);
        r.Register<TestPopup>("TestPopup");
        r.Register<ZARNIAPPurchase>("ZARNIAPPurchase")
            .Field("BtnTemplate", &ZARNIAPPurchase::BtnTemplate)
            .Field("IAPBtnContainer", &ZARNIAPPurchase::IAPBtnContainer)
            .Field("PurchasePopup", &ZARNIAPPurchase::PurchasePopup);
        std::ifstream in(std::filesystem::path(BRAWLER_SOURCE_DIR) / "data" / "purchasing" / "listings.json");
        // LoadListings returns an error text; an empty one means that the listings were accepted.
        ASSERT_EQ(Store().LoadListings({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}), "");
        // The two keys form a pair: the store signs receipts with the private one and the back end
        // checks them with the public one. Replacing either alone makes every new receipt fail
        // validation.
        ASSERT_TRUE(Store().SetSigningKey(testsupport::ReceiptPrivateKey()));
        backend->SetReceiptPublicKey(testsupport::ReceiptPublicKey());
        auto* go = engine::CreateGameObject("PlatformServices");
        facade = go->AddComponent<PlatformServices>();
        // Placed on the same object as the facade, because the screen test finds it through the
        // facade's game object.
        go->AddComponent<AdManager>();
        Bus(InAppPurchaseEvents::STORE_INITIALIZED, "store initialised");
        Bus(InAppPurchaseEvents::STORE_PURCHASESUCCESSFUL, "purchase successful");
        Bus(InAppPurchaseEvents::STORE_PURCHASEFAILED, "purchase failed");
        tokens.push_back(CurrencyUpdatedSignal::OnCurrencyUpdated.Connect([this] { events.push_back("currency updated"); }));
    }
    void TearDown() override {
        // EventManager is static and outlives the fixture, while the handlers capture this; left
        // subscribed, they would be called on a destroyed test object.
        for (auto& [name, token] : busTokens) Ev::EventManager<>::Unsubscribe(name, token);
        BackendFixture::TearDown();
    }
    static InAppPurchasing& Store() { return InAppPurchasing::Get(); }
    void Bus(const char* name, std::string what) {
        busTokens.emplace_back(name, Ev::EventManager<>::Subscribe(name, [this, what] { events.push_back(what); }));
    }
    void SignIn() {
        facade->Initialize();
        // The service does not exist until start-up has got far enough, so the null check has to
        // come first. A store controller is the sign that purchases can be made.
        ASSERT_TRUE(FramesUntil([&] { return Service() && Service()->GetStoreController(); }));
        Frames(2);
    }
    std::shared_ptr<InAppPurchaseService> Service() { return facade->GetService<InAppPurchaseService>(); }
    int Coins() {
        // Stays -1 if no answer comes within the single frame below or the answer has no CO entry,
        // so neither case can pass for a balance of zero.
        int balance = -1;
        backend->GetUserInventory({}, [&](const platform::backend::GetUserInventoryResult& r) {
            for (auto& [c, v] : r.VirtualCurrency) if (c == "CO") balance = v;
        }, nullptr);
        Frames(1);
        return balance;
    }
    // Gives the events whose name starts with the prefix, in the order sent, each as its name
    // followed by name=value pairs, such as "c_gold_in src_name=store gold=1200".
    std::vector<std::string> Analytics(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& e : platform::analytics::AnalyticsClient::Get().events)
            if (e.name.starts_with(prefix)) {
                std::string line = e.name;
                for (const auto& p : e.parameters) line += " " + p.name + "=" + p.value;
                out.push_back(line);
            }
        return out;
    }
    // Buys through the service and waits until the store holds nothing more.
    void Buy(const std::string& id) {
        ASSERT_TRUE(Service()->PurchaseItem(id));
        // First waits for the purchase to show up, or to fail. The pending list is also empty
        // before the store has taken the order, so the next wait alone could end at once, with
        // nothing bought.
        FramesUntil([&] { return !Store().PendingPurchases().empty() || LogsContain("OnPurchaseFailed"); }, 5);
        FramesUntil([&] { return Store().PendingPurchases().empty(); }, 10);
        Frames(2);
    }

    PlatformServices* facade = nullptr;
    std::vector<std::string> events;
    std::vector<Ev::ListenerToken> tokens;
    std::vector<std::pair<std::string, Ev::ListenerToken>> busTokens;
};

TEST_F(CoinPacksTest, AValidatedPurchaseIsCreditedFromItsReceiptAndConfirmedAfterwards) {
    SignIn();
    ASSERT_EQ(Service()->Catalog().size(), 3u);
    EXPECT_EQ(Service()->Catalog()[0].Id, "coins_500");
    // Price is the catalogue's figure in cents, as text; what the player sees comes from the
    // store's listing through GetLocalizedPrice.
    EXPECT_EQ(Service()->Catalog()[0].Price, "99");
    EXPECT_EQ(Service()->GetLocalizedPrice("coins_500"), "$0.99");
    EXPECT_EQ(Service()->GetCurrencyCode("coins_500"), "USD");
    const int before = Coins();
    // Drops the "store initialised" entry left by SignIn, so that the comparison below covers the
    // purchase alone.
    events.clear();
    Buy("coins_1200");
    EXPECT_EQ(Coins(), before + 1200);
    EXPECT_EQ(events, (std::vector<std::string>{"purchase successful", "currency updated"}));
    EXPECT_EQ(Store().Confirmed(), 1);
    EXPECT_EQ(Analytics("c_gold_in"), std::vector<std::string>{"c_gold_in src_name=store gold=1200"});
    EXPECT_LT(LogIndex("PlatformServicecs :: InAppPurchaseService : ProcessPurchase"),
              LogIndex("PlatformServicecs :: InAppPurchaseService : OnPurchaseValidationSuccess"));
    // The back end granted the pack item, priced in cents.
    EXPECT_EQ(backend->CallCount(Call::ValidateGooglePlayPurchase), 1);
    // The receipt holds the purchase token, so none of the captured log messages may contain that
    // field, on any step of the purchase.
    for (const auto& e : engine::Debug::Captured()) EXPECT_EQ(e.message.find("purchaseToken"), std::string::npos);
}

TEST_F(CoinPacksTest, ForgedAndReplayedReceiptsAreSettledWithoutCoinsAndReported) {
    SignIn();
    const int before = Coins();
    // Forged: signed by a key that is not the store's.
    ASSERT_TRUE(Store().SetSigningKey(testsupport::ForgerPrivateKey()));
    events.clear();
    Buy("coins_500");
    EXPECT_EQ(Coins(), before);
    // Not even "purchase failed" is raised: a rejected receipt shows only in the log.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(LogsContain("OnPurchaseValidationFailure : error 1021"));
    EXPECT_TRUE(Store().PendingPurchases().empty()) << "settled: it can never validate";

    // Replayed: a good receipt delivered a second time.
    ASSERT_TRUE(Store().SetSigningKey(testsupport::ReceiptPrivateKey()));
    // A copy of the product, so the receipt set on it below does not touch the store's own entry.
    platform::purchasing::Product again = *Service()->GetStoreController()->WithID("coins_500");
    // The last purchase's receipt, as the store would hand it over again.
    ASSERT_TRUE(Service()->PurchaseItem("coins_500"));
    // The receipt has to be read while the purchase is still pending; once it is confirmed, the
    // list no longer holds it.
    ASSERT_TRUE(FramesUntil([&] { return !Store().PendingPurchases().empty(); }, 3));
    again.receipt = Store().PendingPurchases()[0].receipt;
    again.transactionID = Store().PendingPurchases()[0].transactionID;
    FramesUntil([&] { return Store().PendingPurchases().empty(); }, 10);
    Frames(2);
    EXPECT_EQ(Coins(), before + 500);
    events.clear();
    engine::Debug::ClearCapture();
    // Handed straight to the service, past the store, with a receipt that the back end has already
    // accepted once. The balance goes from before to before + 500 with the good purchase and stays
    // there.
    Service()->ProcessPurchase({again});
    Frames(4);
    EXPECT_EQ(Coins(), before + 500) << "a replay credits nothing";
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(LogsContain("OnPurchaseValidationFailure : error 1022"));
}

TEST_F(CoinPacksTest, APurchaseNotSettledStaysWithTheStoreAndIsCreditedOnceWhenDeliveredAgain) {
    SignIn();
    const int before = Coins();
    // The back end cannot be reached: nothing is confirmed.
    backend->SetFault(Call::ValidateGooglePlayPurchase, Fault::Fail("Service unavailable"));
    ASSERT_TRUE(Service()->PurchaseItem("coins_1200"));
    // A fixed number of frames, since the point is that nothing gets settled and there is no
    // change to wait for.
    Frames(5);
    ASSERT_EQ(Store().PendingPurchases().size(), 1u);
    EXPECT_TRUE(LogsContain("the purchase stays with the store"));
    backend->ClearFaults();
    // Validated, but the credit fails: still with the store, the coins noted as owed.
    backend->SetFault(Call::AddUserVirtualCurrency, Fault::Fail("Service unavailable"));
    // Initialising again makes the store deliver its unconfirmed purchase once more, so each call
    // here is a further attempt at the same purchase.
    facade->GetService<InAppPurchaseService>()->Initialize(); // the next start of the module
    Frames(6);
    ASSERT_EQ(Store().PendingPurchases().size(), 1u);
    EXPECT_EQ(Coins(), before);
    EXPECT_TRUE(LogsContain("crediting 1200 coins failed"));
    backend->ClearFaults();
    // Delivered again: refused as used, but the owed coins are credited, once.
    events.clear();
    facade->GetService<InAppPurchaseService>()->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return Store().PendingPurchases().empty(); }));
    Frames(3);
    EXPECT_EQ(Coins(), before + 1200);
    // The store's start is raised again by the new Initialize, ahead of the purchase it delivers.
    // Over the four attempts the balance grows by 0, 0, 1200 and 0.
    EXPECT_EQ(events, (std::vector<std::string>{"store initialised", "purchase successful", "currency updated"}));
    facade->GetService<InAppPurchaseService>()->Initialize();
    Frames(6);
    EXPECT_EQ(Coins(), before + 1200) << "nothing owed any more";
}

TEST_F(CoinPacksTest, AnEmptyCatalogueNeverStartsTheModule) {
    backend->LoginWithDeviceId({"x", true}, nullptr, nullptr);
    Frames(1);
    // Opens a connection of its own to the back end's database file and removes the catalogue
    // rows. If the table were not there yet, sqlite3_exec would fail and the assert would end the
    // test.
    ASSERT_TRUE([&] {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(backend->file().c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, "DELETE FROM catalog_items WHERE catalog_version = ''", nullptr, nullptr,
                                     nullptr) == SQLITE_OK;
        // Runs whether or not the open worked, because SQLite can hand out a handle even on
        // failure and it still has to be closed.
        sqlite3_close(db);
        return ok;
    }());
    facade->Initialize();
    Frames(8);
    ASSERT_TRUE(Service());
    EXPECT_TRUE(Service()->Catalog().empty());
    // No call at all may have reached the purchasing module; an empty product list alone would not
    // show that.
    EXPECT_TRUE(Store().calls.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Service()->PurchaseItem("coins_500")) << "no store: refused, not thrown";
    EXPECT_EQ(Service()->GetLocalizedPrice("coins_500"), "");
}

// The screen, its template tile under its container, and its popup.
const char* kScreen = R"({"objects": [
  {"name": "CoinPacks", "components": [{"type": "ZARNIAPPurchase",
     "BtnTemplate": {"ref": "Template"}, "IAPBtnContainer": {"ref": "Container"}, "PurchasePopup": {"ref": "Popup"}}]},
  {"name": "Template", "active": false, "components": [{"type": "TestTile", "BuyBtn": {"ref": "Template/Buy", "component": "Button"}}],
   "children": [{"name": "Buy", "components": [{"type": "Button"}]}]},
  {"name": "Container"},
  {"name": "Popup", "components": [{"type": "TestPopup"}]}
]})";

// Adds the screen to the store set-up. The inherited SetUp has to run before OpenScreen, since the
// scene can be built only from registered component types.
class CoinPackScreenTest : public CoinPacksTest {
protected:
    ZARNIAPPurchase* OpenScreen() {
        // The builder returns the problems it met, so an empty result means that every type and
        // reference in the scene was resolved.
        EXPECT_TRUE(testsupport::BuildInActiveScene(engine::Json::parse(kScreen), "coinpacks.json").empty());
        auto* screen = engine::FindObjectOfType<ZARNIAPPurchase>();
        // Kept by the fixture because the popup is an object of its own and can still be read
        // after the screen is destroyed.
        popup = engine::FindObjectOfType<TestPopup>();
        return screen;
    }
    std::vector<std::string> Tiles(ZARNIAPPurchase& screen) {
        std::vector<std::string> out;
        for (auto& b : screen.buttons)
            if (b) out.push_back(b->GetComponent<TestTile>()->text);
        return out;
    }
    TestPopup* popup = nullptr;
};

TEST_F(CoinPackScreenTest, FromTheCatalogueToCreditedCoinsWithItsEventsInOrder) {
    ZARNIAPPurchase* screen = OpenScreen();
    Frames(1); // the screen starts before the sign-in: it waits for the store
    EXPECT_FALSE(screen->IsInitialized);
    // Made by hand, because there is no catalogue to take a product from at this point.
    EXPECT_FALSE(screen->BuyProductID({"coins_500", "500 Coins", "99", R"({"CO":500})"}));
    EXPECT_TRUE(LogsContain("IAP Service is not initialized!"));
    SignIn();
    ASSERT_TRUE(screen->IsInitialized);
    EXPECT_EQ(Tiles(*screen), (std::vector<std::string>{"0 USD $0.99 500 Coins", "1 USD $1.99 1200 Coins",
                                                        "2 USD $4.99 3000 Coins"}));
    ASSERT_NE(screen->CurrencyService, nullptr);
    const int before = Coins();
    events.clear();
    // The smallest pack's buy button.
    screen->buttons[0]->GetComponent<TestTile>()->BuyBtn->onClick.Invoke();
    EXPECT_EQ(screen->currenctStoreProduct->Id, "coins_500");
    ASSERT_TRUE(FramesUntil([&] { return popup->shown.size() == 1; }));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"purchase successful", "currency updated"}));
    EXPECT_EQ(popup->shown, std::vector<std::string>{"success"});
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_EQ(Analytics("c_store_item_click"),
              std::vector<std::string>{"c_store_item_click sign_in_method=GUEST_LOGIN store_type=Resources name=500 "
                                       "Coins gold=0 silver=0"});
    EXPECT_EQ(Analytics("c_gold_in"), std::vector<std::string>{"c_gold_in src_name=store gold=500"});
    // The screen's currency service heard the balance change and read it again.
    ASSERT_FALSE(screen->CurrencyService->GetCurrentCurrencies().empty());
    // Compared with the balance read before the purchase: a value cached at sign-in would be 500
    // too low.
    EXPECT_EQ(screen->CurrencyService->GetCurrentCurrencies()[0].Value, before + 500);

    // A video reward and the partner's credit show in the popup.
    facade->gameObject()->GetComponent<AdManager>()->VideoADRewardAwarded.Dispatch();
    VantelAPIHelper::VantelScoreCredited().Dispatch("Score credited", "200");
    EXPECT_EQ(popup->shown, (std::vector<std::string>{"success", "success", "partner Score credited: 200"}));

    // Closing the screen while a purchase is on its way loses nothing.
    screen->buttons[2]->GetComponent<TestTile>()->BuyBtn->onClick.Invoke();
    // Destroyed before any frame has passed since the click, so the answer arrives when the screen
    // is gone and the credit must not depend on it.
    engine::Destroy(screen->gameObject());
    // Confirmed counts over the whole test: one for the small pack and one for this one. The coins
    // add up the same way, 500 + 3000 = 3500.
    ASSERT_TRUE(FramesUntil([&] { return Store().Confirmed() == 2; }));
    Frames(2);
    EXPECT_EQ(Coins(), before + 3500);
    EXPECT_EQ(popup->shown.size(), 3u) << "the closed screen shows nothing";
}

TEST_F(CoinPackScreenTest, AScreenOpenedBeforeTheCatalogueArrivedBuildsNothingAndDoesNotWait) {
    facade->Initialize(); // signed in at once, but the catalogue comes later
    ZARNIAPPurchase* screen = OpenScreen();
    Frames(1);
    // The flag says that the screen has finished its start, not that it has packs to sell: here it
    // is true while buttons is empty.
    EXPECT_TRUE(screen->IsInitialized);
    EXPECT_TRUE(screen->buttons.empty());
    EXPECT_FALSE(screen->BuyProductID({"coins_500", "500 Coins", "99", R"({"CO":500})"})) << "no service: refused";
    Frames(8);
    EXPECT_TRUE(screen->buttons.empty()) << "it did not wait for the store";
    // A screen without its popup says so.
    engine::Debug::ClearCapture();
    // Added in code and not from a scene, so none of its references is set, the popup's included.
    auto* bare = engine::CreateGameObject("Bare")->AddComponent<ZARNIAPPurchase>();
    Frames(1);
    EXPECT_TRUE(LogsContain("Reference Missing for Purchase Popup from the Script"));
    (void)bare;
}

} // namespace
