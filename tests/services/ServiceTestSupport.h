#pragma once
// A fresh engine, a real embedded back end and analytics journal in a temp directory (the
// back end seeded from the game's title data), client stand-ins in their first state and
// the service binder's own factories, for every test.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "framework/events/EventManager.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/ads/MediationClient.h"
#include "platform/backend/SocialClients.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/CrashReportingClient.h"
#include "platform/clients/PushClient.h"
#include "platform/purchasing/InAppPurchasing.h"
#include "services/BackendManager.h"
#include "services/InAppPurchaseService.h"
#include "services/PlatformServiceBinder.h"

namespace services_test {

namespace fs = std::filesystem;

class BackendFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        Velqo::Framework::PlatformServices::BackendManager::ResetSession();
        Velqo::Framework::PlatformServices::PlatformServiceBinder::ResetFactories();
        platform::social::ResetSocialClients();
        ResetClients();
        dir = fs::temp_directory_path() / ("services-test-" + std::to_string(std::random_device{}()));
        backend = platform::backend::EmbeddedBackend::Open(dir, fs::path(BRAWLER_SOURCE_DIR) / "data" / "backend");
        ASSERT_TRUE(backend);
        platform::backend::SetClient(backend);
        ASSERT_TRUE(platform::analytics::AnalyticsClient::Get().OpenJournal(dir).opened);
    }
    void TearDown() override {
        platform::backend::SetClient(nullptr);
        backend.reset();
        engine::Engine::Reset();
        ResetClients();
        Velqo::Framework::PlatformServices::PlatformServiceBinder::ResetFactories();
        fs::remove_all(dir);
    }
    static void ResetClients() {
        platform::analytics::AnalyticsClient::Reset();
        platform::crash::CrashReportingClient::Reset();
        platform::push::PushClient::Reset();
        platform::ads::MediationClient::Reset();
        platform::purchasing::InAppPurchasing::Reset();
    }
    static void JoinChecks() {
        platform::analytics::AnalyticsClient::Get().JoinCheck();
        platform::crash::CrashReportingClient::Get().JoinCheck();
        platform::push::PushClient::Get().JoinCheck();
    }
    // A client's dependency check started in a frame has answered (on its worker) before the next.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::Engine::Get().Step(1.f / 60.f);
            JoinChecks();
        }
    }
    // Steps frames until `done` holds, at most `limit` of them.
    bool FramesUntil(const std::function<bool()>& done, int limit = 30) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    // Index of the first captured log line containing `fragment`, or -1.
    static int LogIndex(const std::string& fragment) {
        const auto& logs = engine::Debug::Captured();
        for (size_t i = 0; i < logs.size(); ++i)
            if (logs[i].message.find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    static bool LogsContain(const std::string& fragment) { return LogIndex(fragment) >= 0; }
    // Runs SQL on the back end's file through a connection of its own.
    bool Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(backend->file().c_str(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    fs::path dir;
    std::shared_ptr<platform::backend::EmbeddedBackend> backend;
};

// Counts one event-bus milestone for the test's lifetime.
class MilestoneCounter {
public:
    explicit MilestoneCounter(std::string name) : name_(std::move(name)) {
        token_ = Velqo::Framework::Events::EventManager<>::Subscribe(name_, [this] { ++count; });
    }
    ~MilestoneCounter() { Velqo::Framework::Events::EventManager<>::Unsubscribe(name_, token_); }
    int count = 0;

private:
    std::string name_;
    Velqo::Framework::Events::ListenerToken token_;
};

} // namespace services_test
