/*
 * Runs the start-up of the platform services against a test back end, from the device login to the
 * last registered service, and checks what is up at each stage. The fixture creates the facade but
 * leaves Initialize to the tests, so that faults and title data can be set first. After that a
 * test steps frames until a milestone is counted, or for a fixed number when the milestone must
 * not come. Order is judged by the positions of log lines, so the wording of those lines, odd
 * spellings included, is part of what is tested.
 */
#include "services/PlatformServices.h"

#include "ServiceTestSupport.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/utils/DontDestroyOnUnload.h"
#include "services/PlatformServiceEvents.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

// Holds a facade that exists but has not signed in, together with counters for the two milestones
// of the start-up.
class StartUpTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The object belongs to the engine; the fixture only keeps a pointer to its component.
        facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
    }
    PlatformServices* facade = nullptr;
    // Both counters are built with the fixture, before SetUp creates the facade, so no milestone
    // can slip by uncounted.
    services_test::MilestoneCounter authComplete{PlatformServiceEvents::BASE_AUTH_COMPLETE};
    services_test::MilestoneCounter servicesUp{PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
};

// No frame is stepped after Initialize, so the login request is out but unanswered. That is the
// state checked at the end: one login call, no player id, no user data service.
TEST_F(StartUpTest, InitializeMarksTheFacadeInitialisedBeforeTheLoginAnswers) {
    // Starts as true, the value the test does not want, so a signal that is never raised fails as
    // well.
    bool initializedSeenDuringSignal = true;
    facade->OnInitialized.Connect([&] { initializedSeenDuringSignal = facade->IsInitialized(); });
    int signalled = 0;
    facade->OnInitialized.Connect([&] { ++signalled; });
    facade->Initialize();
    EXPECT_EQ(signalled, 1);
    EXPECT_FALSE(initializedSeenDuringSignal); // dispatched first, then set
    EXPECT_TRUE(facade->IsInitialized());
    EXPECT_EQ(facade->loginMode(), LoginMethod::GUEST_LOGIN);
    EXPECT_EQ(PlatformServices::Instance(), facade);
    EXPECT_EQ(backend->CallCount(Call::LoginWithDeviceId), 1);
    EXPECT_TRUE(BackendManager::BackendPlayerId.empty());
    EXPECT_EQ(facade->GetService<IUserDataService>(), nullptr);
    EXPECT_EQ(authComplete.count, 0);
}

// Checks the successful path from end to end: milestones, order of the log lines, and then the
// state of the real services behind the facade.
TEST_F(StartUpTest, LoginSuccessBringsTheServicesUpInOrderAndRaisesTheMilestoneOnce) {
    facade->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    // A few frames more, so that a milestone raised a second time would show in the counts.
    Frames(5);
    EXPECT_EQ(authComplete.count, 1);
    EXPECT_EQ(servicesUp.count, 1);
    EXPECT_FALSE(BackendManager::BackendPlayerId.empty());

    // The purchase catalogue is asked for in the login's own call, before the later services start.
    EXPECT_EQ(backend->CallCount(Call::GetCatalogItems), 1);
    EXPECT_LT(LogIndex("PlatformServices successfully logged in "), LogIndex("BI Service intialization"));
    std::vector<std::string> lines = {"PlatformServices successfully logged in ",
                                      "UserData service loaded, result: True",
                                      "TitleData service loaded, result: True",
                                      "BI Service intialization successful, vendor - Velqo_SdkAnalytics",
                                      "BI Service intialization successful, vendor - Velqo_BackendAnalytics",
                                      "Analytics Service initialized, result:True",
                                      "Crash reporter initialized, result: True",
                                      "Notification Service intialized - Velqo_PushNotificationService",
                                      "All registered services are intialized : True"};
    // Compares each line with the one before it. The GE check is needed because a line that was
    // never logged has a negative index, which would otherwise count as earlier than any other.
    // The last line needs no such check: a negative index fails the LT.
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GE(LogIndex(lines[i - 1]), 0) << lines[i - 1];
        EXPECT_LT(LogIndex(lines[i - 1]), LogIndex(lines[i])) << lines[i];
    }
    // The real services: the analytics sinks in order with the player's id, the crash
    // reporter's client reporting errors only, the phone's push token registered.
    auto analytics = std::dynamic_pointer_cast<AnalyticsService>(facade->Analytics());
    ASSERT_TRUE(analytics);
    EXPECT_EQ(analytics->PlayerId(), BackendManager::BackendPlayerId);
    ASSERT_EQ(analytics->Vendors().size(), 2u);
    EXPECT_EQ(analytics->Vendors()[0]->ClassName(), "Velqo_SdkAnalytics");
    EXPECT_EQ(analytics->Vendors()[1]->ClassName(), "Velqo_BackendAnalytics");
    EXPECT_TRUE(analytics->ForwardsErrors());
    const auto& sdk = platform::analytics::AnalyticsClient::Get();
    EXPECT_TRUE(sdk.CollectionEnabled());
    EXPECT_EQ(sdk.userId, BackendManager::BackendPlayerId);
    EXPECT_EQ(sdk.userProperties.at("player_id"), BackendManager::BackendPlayerId);
    EXPECT_TRUE(platform::crash::CrashReportingClient::Get().IsReporting());
    EXPECT_EQ(platform::crash::CrashReportingClient::Get().GetLogLevel(), platform::crash::LogLevel::Error);
    // The registration is a back end call of its own and may be answered after the services
    // milestone, hence a separate wait.
    ASSERT_TRUE(FramesUntil([&] { return !backend->PushRegistrations().empty(); }));
    EXPECT_EQ(backend->PushRegistrations()[0].playerId, BackendManager::BackendPlayerId);
    EXPECT_EQ(backend->PushRegistrations()[0].deviceToken, platform::push::PushClient::Get().CurrentToken());
    ASSERT_TRUE(facade->GetService<ITitleDataService>());
    EXPECT_EQ(facade->GetService<ITitleDataService>()->GetData("vantel_enabled"), "true");
}

// Both services do start, as the log order in the previous test shows, yet asking the facade for
// them gives null. The two non-null checks show that the lookup itself works at this point.
TEST_F(StartUpTest, CrashReporterAndPushAreNeverHandedOut) {
    facade->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    EXPECT_EQ(facade->GetService<ICrashReporter>(), nullptr);
    EXPECT_EQ(facade->GetService<INotificationService>(), nullptr);
    EXPECT_NE(facade->GetService<IAuthService>(), nullptr);
    EXPECT_NE(facade->GetService<InAppPurchaseService>(), nullptr);
}

TEST_F(StartUpTest, FailedLoginLeavesTheFacadeInitialisedWithNoServices) {
    // Must be set before Initialize, which sends the login at once.
    backend->SetFault(Call::LoginWithDeviceId, Fault::Fail("Cannot reach the server"));
    // Sets up a small status window whose text sits on a child object. At the end the label must
    // show the back end's own reason.
    auto* window = engine::CreateGameObject("connect_platform");
    auto* status = window->AddComponent<ConnectPlatformStatus>();
    auto* label = engine::CreateGameObject("reason");
    label->transform()->SetParent(window->transform());
    auto* text = label->AddComponent<engine::Text>();
    (void)status;
    facade->Initialize();
    Frames(5);
    // Initialised means only that Initialize has run; it says nothing about the login having
    // succeeded.
    EXPECT_TRUE(facade->IsInitialized());
    EXPECT_EQ(authComplete.count, 0);
    EXPECT_EQ(servicesUp.count, 0);
    EXPECT_TRUE(LogsContain("Framework :: Auth Service Error : Cannot reach the server"));
    EXPECT_EQ(facade->GetService<IUserDataService>(), nullptr);
    EXPECT_EQ(facade->GetUserData("orvo.game.username"), std::nullopt); // absent, not ""
    facade->SetUserData("RespawnCount", "1");                             // no crash
    EXPECT_EQ(text->text, "Cannot reach the server");
    // The catalogue is requested only after a successful login.
    EXPECT_EQ(backend->CallCount(Call::GetCatalogItems), 0);
}

// A switched off service is passed over, unlike a failing one, which stops the start-up in the
// next test but one's neighbour, AFailingGameServiceStopsTheStartUp.
TEST_F(StartUpTest, SwitchedOffServicesAreSkippedWithAWarningAndTheStartUpCompletes) {
    // The switches come from the title data, so they have to be in place before the start-up reads
    // them.
    backend->SetTitleData("crash_reporter_enabled", "false");
    backend->SetTitleData("push_service_enabled", "TRUE"); // on only when exactly "true"
    facade->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    EXPECT_TRUE(LogsContain("GameService is not enabled, name - Velqo_CrashReporter"));
    EXPECT_TRUE(LogsContain("GameService is not enabled, name - Velqo_PushNotificationService"));
    // Zero checks mean that the client of a skipped service was not even asked whether it can run.
    // Analytics, left on, is asked once.
    EXPECT_EQ(platform::crash::CrashReportingClient::Get().Checks(), 0);
    EXPECT_EQ(platform::push::PushClient::Get().Checks(), 0);
    EXPECT_EQ(platform::analytics::AnalyticsClient::Get().Checks(), 1);
}

// The login succeeds and only the title data fails, so the first milestone is raised and the
// second is not.
TEST_F(StartUpTest, AFailingGameServiceStopsTheStartUp) {
    backend->SetFault(Call::GetTitleData, Fault::Fail("Title data unavailable"));
    facade->Initialize();
    Frames(10);
    EXPECT_EQ(authComplete.count, 1);
    EXPECT_EQ(servicesUp.count, 0);
    EXPECT_TRUE(LogsContain("TitleData service loaded, result: False"));
    EXPECT_TRUE(LogsContain("Got error getting titleData:"));
    EXPECT_FALSE(LogsContain("All registered services are intialized"));
    EXPECT_EQ(backend->CallCount(Call::GetCatalogItems), 1) << "the purchase catalogue is asked for";
    // Analytics comes after the title data in the start-up, so it must not have been touched.
    EXPECT_EQ(platform::analytics::AnalyticsClient::Get().Checks(), 0);
}

TEST_F(StartUpTest, ALaterCopyOfThePersistentObjectGivesWay) {
    auto* copy = engine::CreateGameObject("PlatformServices (copy)");
    // Added before PlatformServices, so the copy is already marked as persistent when its facade
    // component arrives.
    copy->AddComponent<Velqo::Utils::DontDestroyOnUnload>();
    // A raw pointer could not tell that the object was destroyed; the Ref turns false once it is
    // gone.
    engine::Ref<engine::GameObject> copyRef(copy);
    copy->AddComponent<PlatformServices>();
    Frames(1);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(PlatformServices::Instance(), facade);
}

// Needs no Initialize: social logins can be created from a facade that has not signed in.
TEST_F(StartUpTest, SocialLoginsAreMadeNewAndInitialised) {
    struct Case {
        Services service;
        bool made;
    };
    // The value 7 matches none of the services tried here and must give null rather than some
    // default login.
    for (Case c : {Case{Services::iOS, true}, Case{Services::Google, true}, Case{Services::Facebook, true},
                   Case{static_cast<Services>(7), false}}) {
        auto social = facade->CreateSocialLogin(c.service);
        EXPECT_EQ(social != nullptr, c.made) << static_cast<int>(c.service);
    }
    // Creating the login also initialises the client behind it, and only once.
    EXPECT_EQ(platform::social::FacebookClient::Get().initCalls, 1);
    EXPECT_TRUE(platform::social::GamesSignInClient::Get().activated);
    EXPECT_EQ(platform::social::GamesSignInClient::Get().scope, "profile");
}

} // namespace
