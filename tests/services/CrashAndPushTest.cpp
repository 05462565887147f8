/*
 * Runs the crash reporter and the push notification service against the fixture's clients and
 * back-end, and checks what they answer, register and log. Most push tests go through the facade:
 * Start runs the start-up until the services-initialized event has been counted, and Registered
 * then steps three more frames before it reads the registrations. Title data, faults and
 * dependency states have to be set before Start, because the token is delivered and sent during
 * that start-up. Outcomes are read from the back-end's registrations and call counts, and from the
 * captured log.
 */
#include <thread>

#include "ServiceTestSupport.h"
#include "engine/GameObject.h"
#include "services/CrashReporter.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "services/PushNotificationService.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::clients::DependencyStatus;

namespace {

class CrashReporterTest : public services_test::BackendFixture {};

TEST_F(CrashReporterTest, StartsTheClientOrLogsTheStatusAndReportsTrueFromTheWorker) {
    struct Case {
        DependencyStatus status;
        // Expected outcome for the status: true means the client reports and its log level is
        // Error, false means neither holds and an error line names the status instead.
        bool reporting;
    };
    for (Case c : {Case{DependencyStatus::Available, true}, Case{DependencyStatus::UnavailableDisabled, false}}) {
        // Both cases share one test body, so the clients and the captured log are cleared for
        // each; otherwise the reporting state left by the first case would show up in the second.
        ResetClients();
        engine::Debug::ClearCapture();
        auto& client = platform::crash::CrashReportingClient::Get();
        client.dependencyStatus = c.status;
        auto reporter = std::make_shared<Velqo_CrashReporter>();
        // Optional, so that a callback that never ran (empty) differs from one that answered
        // false.
        std::optional<bool> result;
        std::thread::id reportedOn;
        reporter->Initialize([&](bool ok) {
            result = ok;
            reportedOn = std::this_thread::get_id();
        });
        Frames(2); // the worker's line is written at the frame after it answered
        // True is expected for both statuses: an unavailable crash client is logged but not passed
        // on as a failed initialization.
        EXPECT_EQ(result, std::optional<bool>(true));
        EXPECT_NE(reportedOn, std::this_thread::get_id());
        EXPECT_EQ(client.IsReporting(), c.reporting);
        EXPECT_EQ(client.GetLogLevel() == platform::crash::LogLevel::Error, c.reporting);
        EXPECT_EQ(engine::Debug::CapturedContains(
                      "Velqo_CrashReporter : Could not resolve all crash reporting dependencies: UnavailableDisabled",
                      engine::LogType::Error, false),
                  !c.reporting);
    }
}

// The push service as the start-up makes it: the signed-in player's id and the back-end agent.
class PushTest : public services_test::BackendFixture {
protected:
    void Start() {
        facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
        facade->Initialize();
        // The wait has to end even when the event never comes; the failed dependency test returns
        // from here with the count still 0.
        FramesUntil([&] { return servicesUp.count > 0; });
    }
    std::vector<platform::backend::PushRegistration> Registered() {
        Frames(3);
        return backend->PushRegistrations();
    }
    // Searches the captured entries whatever their log type, so a token written at any level is
    // found.
    static bool LogsMention(const std::string& text) {
        for (const auto& e : engine::Debug::Captured())
            if (e.message.find(text) != std::string::npos) return true;
        return false;
    }
    PlatformServices* facade = nullptr;
    services_test::MilestoneCounter servicesUp{PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
};

TEST_F(PushTest, EachTokenTheClientDeliversIsRegisteredForThePlayerAndNeverLogged) {
    auto& push = platform::push::PushClient::Get();
    Start();
    ASSERT_EQ(servicesUp.count, 1);
    auto registered = Registered();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].playerId, BackendManager::BackendPlayerId);
    EXPECT_EQ(registered[0].deviceToken, push.CurrentToken());
    EXPECT_TRUE(registered[0].confirmationRequested);
    EXPECT_EQ(registered[0].confirmationMessage, "Push notifications registered successfully");
    EXPECT_TRUE(LogsContain("Velqo_PushNotificationService : Received Registration Token"));
    EXPECT_TRUE(LogsContain("Velqo_BackendNotificationServerAgent : Push registration successful"));

    push.RenewToken("renewed-token-2");
    push.SendMessage({"orvo-backend", {}});
    registered = Registered();
    // Still one entry although two calls were made: the renewed token replaces the player's
    // earlier one rather than adding a second device.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].deviceToken, "renewed-token-2");
    EXPECT_EQ(backend->CallCount(Call::AndroidDevicePushNotificationRegistration), 2);
    EXPECT_TRUE(LogsContain("Velqo_PushNotificationService : Received a new message from: orvo-backend"));
    EXPECT_FALSE(LogsMention(push.CurrentToken()));
    EXPECT_FALSE(LogsMention(registered[0].deviceToken));
}

TEST_F(PushTest, TheTokenArrivesAFrameAfterRegisteringOnTheMainThread) {
    // Made directly through the binder, without the facade's start-up, so the test controls
    // exactly when a frame is stepped.
    auto service = std::dynamic_pointer_cast<Velqo_PushNotificationService>(PlatformServiceBinder::GetNotificationService("P-9"));
    ASSERT_TRUE(service);
    EXPECT_EQ(service->PlayerId(), "P-9");
    ASSERT_TRUE(service->ServerAgent());
    EXPECT_EQ(service->ServerAgent()->ClassName(), "Velqo_BackendNotificationServerAgent");
    std::optional<bool> result;
    service->Initialize([&](bool ok) { result = ok; });
    // Once this returns the callback has already run, with no frame stepped by the test. The token
    // line is still absent then and appears only after the single step below.
    platform::push::PushClient::Get().JoinCheck();
    EXPECT_EQ(result, std::optional<bool>(true));
    EXPECT_FALSE(LogsContain("Received Registration Token"));
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_TRUE(LogsContain("Velqo_PushNotificationService : Received Registration Token"));
}

TEST_F(PushTest, WithTheAgentSwitchedOffATokenIsLoggedAndNotRegistered) {
    backend->SetTitleData(TitleDataKeys::PushBackendAgentEnabled, "True"); // on only when exactly "true"
    Start();
    // Switching the agent off does not hold up the start-up: the event still fires once. Receipt
    // of the token is logged by the service itself, so that line remains while the back-end gets
    // no call.
    EXPECT_EQ(servicesUp.count, 1);
    EXPECT_TRUE(Registered().empty());
    EXPECT_TRUE(LogsContain("Velqo_PushNotificationService : Received Registration Token"));
    EXPECT_EQ(backend->CallCount(Call::AndroidDevicePushNotificationRegistration), 0);
}

TEST_F(PushTest, AnEmptyPlayerIdOrTokenMakesTheRegistrationANoOp) {
    Velqo_BackendNotificationServerAgent agent;
    // The token comes first and the player id second, so this call lacks the player and the next
    // one lacks the token. Either gap alone is enough to stop the send.
    agent.RegisterForPushNotification("token", "");
    agent.RegisterForPushNotification("", "P-1");
    // Gives a queued send time to show up before the call count is read.
    Frames(2);
    EXPECT_EQ(backend->CallCount(Call::AndroidDevicePushNotificationRegistration), 0);
}

TEST_F(PushTest, AFailedRegistrationIsLoggedWithoutTheErrorAndDropped) {
    backend->SetFault(Call::AndroidDevicePushNotificationRegistration,
                      platform::backend::Fault::Fail("Push provider rejected the token"));
    Start();
    EXPECT_TRUE(Registered().empty());
    // The failure is written as an ordinary Log entry, not as an Error, and the back-end's own
    // message is kept out of it.
    EXPECT_TRUE(engine::Debug::CapturedContains("Velqo_BackendNotificationServerAgent : Push registration failed",
                                                engine::LogType::Log, false));
    EXPECT_FALSE(LogsContain("Push provider rejected the token"));
}

TEST_F(PushTest, AFailedDependencyCheckEndsTheStartUp) {
    // Unlike the crash reporter, which answers true without its dependencies, the push service
    // makes the start-up stop here.
    platform::push::PushClient::Get().dependencyStatus = DependencyStatus::UnavailableMissing;
    Start();
    // Extra frames, so that a late event or token would be noticed.
    Frames(5);
    EXPECT_EQ(servicesUp.count, 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(
        "Velqo_PushNotificationService : Could not resolve all push notification dependencies: UnavailableMissing",
        engine::LogType::Error, false));
    // This line appears although the dependency check failed, so it does not prove success; the
    // absence of the line about all services is what shows that the sequence stopped.
    EXPECT_TRUE(LogsContain("Notification Service intialized - Velqo_PushNotificationService"));
    EXPECT_FALSE(LogsContain("All registered services are intialized"));
    EXPECT_FALSE(LogsContain("Received Registration Token"));
    EXPECT_TRUE(backend->PushRegistrations().empty());
}

} // namespace
