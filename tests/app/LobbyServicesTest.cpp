// The menu's start-up, run through the game session as the main job runs it, brings up the
// real analytics, crash reporter and push services on their client stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "app/GameSession.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/events/EventManager.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/CrashReportingClient.h"
#include "platform/clients/PushClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "services/PlatformServiceEvents.h"

namespace {

// Steps frames until `done`, for at most `seconds` of real time: the clients' checks answer
// on their own threads, in real time.
bool StepUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Engine::Get().Step(1.f / 30.f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

TEST(LobbyStartUp, StartsTheRealAnalyticsCrashReporterAndPushServices) {
    namespace ps = Velqo::Framework::PlatformServices;
    const auto dir = std::filesystem::temp_directory_path() / ("brawler-lobby-services-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    platform::analytics::AnalyticsClient::Reset();
    platform::crash::CrashReportingClient::Reset();
    platform::push::PushClient::Reset();
    {
        app::GameSession session(dir);
        ASSERT_TRUE(session.ok());
        ASSERT_TRUE(platform::analytics::AnalyticsClient::Get().JournalOpen());
        platform::PlayerPrefs::SetInt("terms_conditions", 1);
        engine::SceneManager::LoadScene(0);
        ASSERT_TRUE(StepUntil([] { return engine::SceneManager::GetActiveScene().name == "MainMenu"; }, 30.0));
        // The boot scene silences the log, as a release build does; the start-up's lines are read here.
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        int servicesUp = 0;
        auto token = Velqo::Framework::Events::EventManager<>::Subscribe(ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED,
                                                                       [&] { ++servicesUp; });
        ASSERT_TRUE(StepUntil([&] { return servicesUp > 0; }, 30.0));
        auto* backend = dynamic_cast<platform::backend::EmbeddedBackend*>(platform::backend::Client().get());
        ASSERT_NE(backend, nullptr);
        ASSERT_TRUE(StepUntil([&] { return !backend->PushRegistrations().empty(); }, 5.0));
        Velqo::Framework::Events::EventManager<>::Unsubscribe(ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED, token);

        for (const char* line : {"BI Service intialization successful, vendor - Velqo_SdkAnalytics",
                                 "BI Service intialization successful, vendor - Velqo_BackendAnalytics",
                                 "Analytics Service initialized, result:True", "Crash reporter initialized, result: True",
                                 "Notification Service intialized - Velqo_PushNotificationService"})
            EXPECT_TRUE(engine::Debug::CapturedContains(line)) << line;
        const auto& analytics = platform::analytics::AnalyticsClient::Get();
        EXPECT_TRUE(analytics.CollectionEnabled());
        EXPECT_TRUE(platform::crash::CrashReportingClient::Get().IsReporting());
        EXPECT_EQ(backend->PushRegistrations()[0].deviceToken, platform::push::PushClient::Get().CurrentToken());
        // The lobby's session-begin event, in the journal and in the back end's telemetry.
        const platform::analytics::JournalEvent sessionBegin{"c_session_begin", {{"sign_in_method", "GUEST_LOGIN"}}};
        EXPECT_NE(std::find(analytics.events.begin(), analytics.events.end(), sessionBegin), analytics.events.end());
        const auto telemetry = backend->Telemetry();
        EXPECT_TRUE(std::any_of(telemetry.begin(), telemetry.end(), [](const auto& t) {
            return t.name == "c_session_begin" && t.payloadJson == R"({"sign_in_method":"GUEST_LOGIN"})";
        }));
    }
    platform::analytics::AnalyticsClient::Reset();
    platform::crash::CrashReportingClient::Reset();
    platform::push::PushClient::Reset();
    std::filesystem::remove_all(dir);
}

} // namespace
