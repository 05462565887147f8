// The facade's on-demand services: store, sale, inventory, currency and ads.
#include <algorithm>
#include <stdexcept>

#include "ServiceTestSupport.h"
#include "engine/GameObject.h"
#include "services/PlatformServices.h"

using namespace Velqo::Framework::PlatformServices;

namespace {

// One on-demand kind, seen through IService so the five can share a table.
struct Kind {
    const char* name; // the facade operation
    std::shared_ptr<IService> (*create)(PlatformServices&);
    std::shared_ptr<IService> (*held)(PlatformServices&);
    // Replaces the binder's factory with one that counts its calls and returns `make()`.
    void (*inject)(std::function<std::shared_ptr<IService>()> make);
    // How many times a service of this kind was started: the back-end reads its start sends
    // (the ad stand-in records its calls instead).
    int (*starts)(const std::shared_ptr<IService>&, platform::backend::EmbeddedBackend&);
};

template <class I>
void Inject(std::function<std::shared_ptr<I>()>& slot, std::function<std::shared_ptr<IService>()> make) {
    slot = [make] { return std::dynamic_pointer_cast<I>(make()); };
}

using platform::backend::Call;
template <Call call>
int Sent(const std::shared_ptr<IService>&, platform::backend::EmbeddedBackend& backend) {
    return backend.CallCount(call);
}
int AdInits(const std::shared_ptr<IService>& s, platform::backend::EmbeddedBackend&) {
    auto ads = std::dynamic_pointer_cast<MediationAdService>(s);
    return ads ? static_cast<int>(std::count(ads->calls.begin(), ads->calls.end(), "Init")) : -1;
}

const std::vector<Kind>& Kinds() {
    using B = PlatformServiceBinder;
    static const std::vector<Kind> kinds = {
        {"CreateStoreService", [](PlatformServices& f) -> std::shared_ptr<IService> { return f.CreateStoreService(); },
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.GetService<IStoreService>(); },
         [](std::function<std::shared_ptr<IService>()> m) { Inject(B::factories().store, m); },
         &Sent<Call::GetCatalogItems>},
        {"CreateSaleService", [](PlatformServices& f) -> std::shared_ptr<IService> { return f.CreateSaleService(); },
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.GetService<ISaleService>(); },
         [](std::function<std::shared_ptr<IService>()> m) { Inject(B::factories().sale, m); },
         &Sent<Call::GetStoreItems>},
        {"CreateInventoryService",
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.CreateInventoryService(); },
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.GetService<IInventoryService>(); },
         [](std::function<std::shared_ptr<IService>()> m) { Inject(B::factories().inventory, m); },
         &Sent<Call::GetUserInventory>},
        {"CreateCurrencyService",
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.CreateCurrencyService(); },
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.GetService<ICurrencyService>(); },
         [](std::function<std::shared_ptr<IService>()> m) { Inject(B::factories().currency, m); },
         &Sent<Call::GetUserInventory>},
        {"CreateAdService", [](PlatformServices& f) -> std::shared_ptr<IService> { return f.CreateAdService(); },
         [](PlatformServices& f) -> std::shared_ptr<IService> { return f.GetService<IAdService>(); },
         [](std::function<std::shared_ptr<IService>()> m) { Inject(B::factories().ad, m); },
         &AdInits},
    };
    return kinds;
}

// What the binder makes for a kind by default.
std::shared_ptr<IService> DefaultMake(const Kind& kind) {
    std::string n = kind.name;
    if (n == "CreateStoreService") return std::make_shared<BackendStoreService>();
    if (n == "CreateSaleService") return std::make_shared<BackendSaleService>();
    if (n == "CreateInventoryService") return std::make_shared<BackendInventoryService>();
    if (n == "CreateCurrencyService") return std::make_shared<BackendCurrencyService>();
    return std::make_shared<MediationAdService>();
}

class OnDemandServicesTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
    }
    PlatformServices* facade = nullptr;
};

TEST_F(OnDemandServicesTest, NoneIsHeldBeforeTheFirstRequest) {
    facade->Initialize();
    for (const auto& kind : Kinds()) EXPECT_EQ(kind.held(*facade), nullptr) << kind.name;
}

TEST_F(OnDemandServicesTest, EachRequestMakesAndStartsANewServiceThatGetServiceThenHandsOut) {
    facade->Initialize();
    for (const auto& kind : Kinds()) {
        int made = 0;
        kind.inject([&made, &kind] {
            ++made;
            return DefaultMake(kind);
        });
        const int startsBefore = kind.starts(nullptr, *backend);
        auto first = kind.create(*facade);
        ASSERT_TRUE(first) << kind.name;
        EXPECT_EQ(made, 1) << kind.name;
        const bool ads = kind.name == std::string("CreateAdService");
        EXPECT_EQ(kind.starts(first, *backend), ads ? 1 : startsBefore + 1) << kind.name;
        // The same object every time it is asked for, and no new one made by asking.
        EXPECT_EQ(kind.held(*facade), first) << kind.name;
        EXPECT_EQ(kind.held(*facade), first) << kind.name;
        EXPECT_EQ(made, 1) << kind.name;

        // A second request makes another; the facade hands out the newer one.
        auto second = kind.create(*facade);
        ASSERT_TRUE(second) << kind.name;
        EXPECT_EQ(made, 2) << kind.name;
        EXPECT_NE(second, first) << kind.name;
        EXPECT_EQ(kind.held(*facade), second) << kind.name;
        // The earlier one lives while its caller holds it, and goes when they let go.
        std::weak_ptr<IService> earlier = first;
        if (ads) {
            EXPECT_EQ(kind.starts(first, *backend), 1) << kind.name;
        }
        first.reset();
        EXPECT_TRUE(earlier.expired()) << kind.name;
    }
    Frames(3); // answers for services no one holds any more are dropped
}

TEST_F(OnDemandServicesTest, TheServicesAnswerOnALaterFrame) {
    facade->Initialize();
    auto store = facade->CreateStoreService();
    auto sale = facade->CreateSaleService();
    auto inventory = facade->CreateInventoryService();
    auto currency = facade->CreateCurrencyService();
    auto ads = facade->CreateAdService();
    ASSERT_TRUE(store && sale && inventory && currency && ads);

    std::vector<std::string> answers;
    auto record = [&](std::string what) {
        return [&answers, what](bool ok) { answers.push_back(what + (ok ? ":true" : ":false")); };
    };
    // Connected after the request returned: the answers still reach them.
    store->GetOnStoreInitializedCallback().Connect(record("store"));
    sale->GetOnInitializedSignal().Connect(record("sale"));
    inventory->GetOnInventoryInitializedCallback().Connect(record("inventory"));
    currency->GetOnInitialisedCallback().Connect(record("currency"));
    ads->GetOnInitialisedSignal().Connect(record("ads"));
    EXPECT_TRUE(answers.empty());
    Frames(2);
    // The currency service's first answer says "initialised" twice.
    EXPECT_EQ(answers, (std::vector<std::string>{"store:true", "sale:true", "inventory:true", "currency:true",
                                                 "currency:true", "ads:true"}));

    answers.clear();
    store->GetOnPurchaseCallback().Connect(record("purchase"));
    inventory->OnInventoryUpdated().Connect(record("update"));
    int balanceUpdates = 0;
    currency->GetOnCurrencyUpdatedCallback().Connect([&] { ++balanceUpdates; });
    store->PurchaseItem(StoreItem{101, "{}"}, "CO", 400, false);
    inventory->UpdateInventory();
    currency->GiveCurrencyToUser(Currency{"CO", 25});
    Frames(3);
    // Two balance reads in flight: the first answer says "initialised", the second finds it said.
    EXPECT_EQ(answers, (std::vector<std::string>{"purchase:true", "update:true", "currency:true"}));
    // One read after the purchase, one after the gift: 500 - 400 + 25.
    EXPECT_EQ(balanceUpdates, 2);
    ASSERT_FALSE(currency->GetCurrentCurrencies().empty());
    EXPECT_EQ(currency->GetCurrentCurrencies()[0].Type, "CO");
    EXPECT_EQ(currency->GetCurrentCurrencies()[0].Value, 125);
    ASSERT_EQ(inventory->GetInventoryItems().size(), 1u);
    EXPECT_EQ(inventory->GetInventoryItems()[0].ItemId, 101);
    // The getters hand out the live lists.
    EXPECT_EQ(&store->GetStoreItems(), &store->GetStoreItems());

    // Only the rewarded video has an ad object (its own tests are in RewardedAdsTest).
    EXPECT_TRUE(std::dynamic_pointer_cast<IVideoRewardAd>(ads->SetupAdType(AdType::REWARD_VIDEO)));
    EXPECT_EQ(ads->SetupAdType(AdType::BANNER), nullptr);
}

TEST_F(OnDemandServicesTest, BeforeInitializeNothingIsMadeAndTheErrorSaysWhy) {
    ASSERT_FALSE(facade->IsInitialized());
    for (const auto& kind : Kinds()) {
        int made = 0;
        kind.inject([&made, &kind] {
            ++made;
            return DefaultMake(kind);
        });
        engine::Debug::ClearCapture();
        EXPECT_EQ(kind.create(*facade), nullptr) << kind.name;
        EXPECT_EQ(made, 0) << kind.name;
        EXPECT_EQ(kind.held(*facade), nullptr) << kind.name;
        EXPECT_TRUE(engine::Debug::CapturedContains(std::string("PlatformServices : ") + kind.name +
                                                        " : the facade is not initialised",
                                                    engine::LogType::Error, false))
            << kind.name;
    }
    Frames(2);
}

TEST_F(OnDemandServicesTest, AFailingFactoryIsReportedAndKeepsTheServiceHeldBefore) {
    facade->Initialize();
    for (const auto& kind : Kinds()) {
        auto working = kind.create(*facade);
        ASSERT_TRUE(working) << kind.name;

        struct Failure {
            const char* what;
            std::function<std::shared_ptr<IService>()> make;
            std::string logged;
        };
        for (const auto& failure : {
                 Failure{"nothing", [] { return std::shared_ptr<IService>(); }, "the binder made no service"},
                 Failure{"throws", []() -> std::shared_ptr<IService> { throw std::runtime_error("no connection"); },
                         "the binder failed to make the service: no connection"},
             }) {
            kind.inject(failure.make);
            engine::Debug::ClearCapture();
            EXPECT_EQ(kind.create(*facade), nullptr) << kind.name << " " << failure.what;
            EXPECT_TRUE(engine::Debug::CapturedContains(std::string("PlatformServices : ") + kind.name + " : " +
                                                            failure.logged,
                                                        engine::LogType::Error, false))
                << kind.name << " " << failure.what;
            // What was handed out before is still the one handed out.
            EXPECT_EQ(kind.held(*facade), working) << kind.name << " " << failure.what;
        }
    }
    // A missing factory is the same failure, not a crash.
    PlatformServiceBinder::factories().store = nullptr;
    engine::Debug::ClearCapture();
    EXPECT_EQ(facade->CreateStoreService(), nullptr);
    EXPECT_TRUE(engine::Debug::CapturedContains("PlatformServices : CreateStoreService : the binder failed to make",
                                                engine::LogType::Error, false));
}

// A store whose start throws is not handed out.
class ThrowingStore : public BackendStoreService {
public:
    void Initialize() override { throw std::runtime_error("catalogue client missing"); }
};

TEST_F(OnDemandServicesTest, AServiceThatFailsToStartIsNotHandedOut) {
    facade->Initialize();
    auto working = facade->CreateStoreService();
    PlatformServiceBinder::factories().store = [] { return std::make_shared<ThrowingStore>(); };
    EXPECT_EQ(facade->CreateStoreService(), nullptr);
    EXPECT_TRUE(engine::Debug::CapturedContains(
        "PlatformServices : CreateStoreService : BackendStoreService failed to start: catalogue client missing",
        engine::LogType::Error, false));
    EXPECT_EQ(facade->GetService<IStoreService>(), working);
}

TEST_F(OnDemandServicesTest, ADestroyedFacadeLetsGoOfItsServices) {
    facade->Initialize();
    std::weak_ptr<IStoreService> store = facade->CreateStoreService();
    auto currency = facade->CreateCurrencyService(); // still held by its caller
    int answered = 0;
    currency->GetOnInitialisedCallback().Connect([&](bool) { ++answered; });
    engine::Engine::Get().DestroyImmediate(facade->gameObject());
    EXPECT_TRUE(store.expired());
    Frames(2);
    EXPECT_EQ(answered, 2); // the first balance answer says "initialised" twice
}

} // namespace
