/*
 * Follows analytics events from the typed calls of the service to the sinks that receive them. A
 * call fills the service's property bag, and the service hands the name and bag to the registered
 * sinks that are enabled. The first tests attach recording sinks to a bare service; the others
 * start the real sinks through the facade and read the client's event list, its journal or the
 * back end's telemetry. Settings are put in place before start-up, which reads them, and the
 * client's list is cleared afterwards where start-up events must not count. Error log lines
 * re-enter the same path as c_error events.
 */
#include "services/AnalyticsService.h"

#include <functional>
#include <thread>

#include "ServiceTestSupport.h"
#include "engine/GameObject.h"
#include "services/AnalyticsSinks.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"
#include "framework/match/InterfaceRef.h"

using namespace Velqo::Framework::PlatformServices;
using platform::analytics::JournalEvent;
using platform::backend::Call;
using platform::backend::Fault;
using Bag = AnalyticsPropertyBag;

namespace {

// A sink that records what it is given, on which thread, and can be told to misbehave.
class RecordingSink : public IAnalyticsVender {
public:
    explicit RecordingSink(bool on = true) : enabled(on) {}
    std::string ClassName() const override { return "RecordingSink"; }
    bool IsServiceEnabled() override { return enabled; }
    void Initialize(std::function<void(bool)> callback) override { callback(true); }
    void SetProperty(const std::string& p, const std::string& v) override { calls.push_back("SetProperty " + p + " " + v); }
    void SetUserId(const std::string& id) override { calls.push_back("SetUserId " + id); }
    void LogEvent(const std::string& name, const Bag& properties) override {
        events.emplace_back(name, properties);
        threads.push_back(std::this_thread::get_id());
        // Runs after the event is stored, so an event caused by the callback lands behind the one
        // that caused it.
        if (whileSending) whileSending();
    }
    // Asked for at each send, so a test can switch a sink on after it has been registered.
    bool enabled;
    std::vector<std::pair<std::string, Bag>> events;
    std::vector<std::thread::id> threads;
    std::vector<std::string> calls;
    std::function<void()> whileSending;
};

// One typed call with the event name and properties it must produce. The bag is an ordered list,
// so the comparison also fails on a changed order or value type.
struct TypedCase {
    const char* what;
    std::function<void(IAnalyticsService&)> send;
    const char* event;
    Bag properties;
};

const AnalyticsKills kKills{{"Soldier", 3}, {"Major", 1}};
// The six properties shared by the hero and mission events, in sending order. The four numbers
// stay integers and the timer is text, which decides how telemetry writes them.
Bag Progress(std::string level, int checkpoint, int campfire, int health, int stamina, std::string timer) {
    return {{"level_name", std::move(level)}, {"last_checkpoint", checkpoint}, {"last_campfire", campfire},
            {"health", health},               {"stamina", stamina},            {"timer", std::move(timer)}};
}
// Takes its first bag by value and appends to that copy, so calls can be nested to build a longer
// bag: progress, then honour_point, then kills.
Bag Then(Bag first, const Bag& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}
// Kill counts travel as text although the caller passes integers: Soldier with 3 becomes
// kills_Soldier with "3". Soldier stays ahead of Major, so the caller's order is kept, not an
// alphabetical one.
const Bag kKillEntries{{"kills_Soldier", std::string("3")}, {"kills_Major", std::string("1")}};
Bag Store(std::string signIn, std::string store, std::string name, int gold, int silver) {
    return {{"sign_in_method", std::move(signIn)}, {"store_type", std::move(store)}, {"name", std::move(name)},
            {"gold", gold}, {"silver", silver}};
}

TEST(AnalyticsServiceEvents, EveryTypedOperationSendsItsPropertiesInOrder) {
    engine::Engine::Reset();
    // Empty and zero values are sent, not skipped: an empty tutorial_id and prices of 0 keep their
    // places. An empty kill list adds no entry, so c_campfire ends with the timer here.
    const std::vector<TypedCase> cases{
        {"error", [](auto& a) { a.LogError("Error", "at x", "boom"); }, "c_error",
         {{"error_info", "Error"}, {"stacktrace", "at x"}, {"condition", "boom"}}},
        {"session begin", [](auto& a) { a.LogSessionBeginBIEvent("GUEST_LOGIN"); }, "c_session_begin",
         {{"sign_in_method", "GUEST_LOGIN"}}},
        {"session end", [](auto& a) { a.LogSessionEndBIEvent(); }, "c_session_end", {}},
        {"user name", [](auto& a) { a.LogUsernameCreateBIEvent("guest", "Guest 7"); }, "c_username_created",
         {{"sign_in_method", "guest"}, {"name", "Guest 7"}}},
        {"cut-scene", [](auto& a) { a.LogCutSceneBIEvent("CS4", "skip"); }, "c_cutscene",
         {{"name", "CS4"}, {"action", "skip"}}},
        {"tutorial start", [](auto& a) { a.LogTutorialStartBIEvent("tut_01", "Zerazo"); }, "c_tutorial_start",
         {{"action", "tut_01"}, {"level_name", "Zerazo"}}},
        {"tutorial step", [](auto& a) { a.LogTutorialStepBIEvent("Move", "Zerazo"); }, "c_tutorial_step",
         {{"tutorial_id", "Move"}, {"level_name", "Zerazo"}}},
        {"tutorial complete", [](auto& a) { a.LogTutorialCompleteBIEvent("", "Zerazo"); }, "c_tutorial_complete",
         {{"tutorial_id", ""}, {"level_name", "Zerazo"}}},
        {"hero start", [](auto& a) { a.LogHeroStartBIEvent("zerazo", 2, 5, 80, 60, "00:41:10"); }, "c_hero_start",
         Progress("zerazo", 2, 5, 80, 60, "00:41:10")},
        {"auto save", [](auto& a) { a.LogGameAutoSaveBIEvent("zerazo", 2, 5, 80, 60, "00:41:10", kKills); },
         "c_game_auto_save", Then(Progress("zerazo", 2, 5, 80, 60, "00:41:10"), kKillEntries)},
        {"respawn", [](auto& a) { a.LogHeroRespawnBIEvent("zerazo", 1, 3, 0, 10, "00:10:00", kKills); },
         "c_hero_death_respawn", Then(Progress("zerazo", 1, 3, 0, 10, "00:10:00"), kKillEntries)},
        {"camp-fire", [](auto& a) { a.LogCampFireBIEvent("zerazo", 1, 3, 50, 10, "00:10:00", {}); }, "c_campfire",
         Progress("zerazo", 1, 3, 50, 10, "00:10:00")},
        {"mission failed", [](auto& a) { a.LogMissionFailedBIEvent("zerazo", 3, 7, 0, 0, "00:00:00", kKills); },
         "c_mission_fail", Then(Progress("zerazo", 3, 7, 0, 0, "00:00:00"), kKillEntries)},
        {"mission success",
         [](auto& a) { a.LogMissionSuccessBIEvent("zerazo", 4, 10, 90, 70, "00:12:34", 25, kKills); },
         "c_mission_success", Then(Then(Progress("zerazo", 4, 10, 90, 70, "00:12:34"), {{"honour_point", 25}}), kKillEntries)},
        {"restart", [](auto& a) { a.LogSettingsRestartBIEvent("zerazo"); }, "c_settings_restart",
         {{"level_name", "zerazo"}}},
        {"gold in", [](auto& a) { a.LogGoldInBIEvent("store", 500); }, "c_gold_in", {{"src_name", "store"}, {"gold", 500}}},
        {"gold out", [](auto& a) { a.LogGoldOutBIEvent("Axe", 20); }, "c_gold_out", {{"sink_name", "Axe"}, {"gold", 20}}},
        {"silver in", [](auto& a) { a.LogSilverInBIEvent("Ad", 50); }, "c_silver_in", {{"src_name", "Ad"}, {"silver", 50}}},
        {"silver out", [](auto& a) { a.LogSilverOutBIEvent("Pipe", 7); }, "c_silver_out",
         {{"sink_name", "Pipe"}, {"silver", 7}}},
        {"honour in", [](auto& a) { a.LogHonourInBIEvent("gameplay", 10); }, "c_honour_in",
         {{"src_name", "gameplay"}, {"honour", 10}}},
        {"honour out", [](auto& a) { a.LogHonourOutBIEvent("12", 300); }, "c_honour_out",
         {{"sink_name", "12"}, {"honour", 300}}},
        {"store opened", [](auto& a) { a.LogStoreOpenedBIEvent("guest", "Arsenal"); }, "c_store_opened",
         {{"sign_in_method", "guest"}, {"store_type", "Arsenal"}}},
        {"item click", [](auto& a) { a.LogStoreItemClickBIEvent("GUEST_LOGIN", "Arsenal", "Axe", 3, 40); },
         "c_store_item_click", Store("GUEST_LOGIN", "Arsenal", "Axe", 3, 40)},
        {"purchase", [](auto& a) { a.LogPurchaseTransactionBIEvent("GUEST_LOGIN", "Resources", "Pack", 0, 0); },
         "c_iap_transaction", Store("GUEST_LOGIN", "Resources", "Pack", 0, 0)},
        {"acquired", [](auto& a) { a.LogItemAcquiredBIEvent("GUEST_LOGIN", "Honor", "Skin", 0, 0); },
         "c_item_acquired", Store("GUEST_LOGIN", "Honor", "Skin", 0, 0)},
        {"spent", [](auto& a) { a.LogItemSpentBIEvent("GUEST_LOGIN", "Loadout", "Club", 0, 0); }, "c_item_spent",
         Store("GUEST_LOGIN", "Loadout", "Club", 0, 0)},
        {"partner", [](auto& a) { a.LogVantelClickedBIEvent("settings"); }, "c_vantel_clicked", {{"menu", "settings"}}},
    };
    auto service = std::make_shared<AnalyticsService>();
    auto sink = std::make_shared<RecordingSink>();
    service->RegisterBiVendor(sink);
    for (const TypedCase& c : cases) {
        // Cleared for each case, so that a count of 1 shows one call sending one event. The size
        // is asserted before events[0] is read.
        sink->events.clear();
        c.send(*service);
        ASSERT_EQ(sink->events.size(), 1u) << c.what;
        EXPECT_EQ(sink->events[0].first, c.event) << c.what;
        EXPECT_EQ(sink->events[0].second, c.properties) << c.what;
    }
    // Nothing is left in the bag: a bare event goes out empty.
    sink->events.clear();
    service->LogEvent("c_task_begin");
    EXPECT_EQ(sink->events, (std::vector<std::pair<std::string, Bag>>{{"c_task_begin", {}}}));
}

TEST(AnalyticsServiceEvents, TheFirstValueOfANameStaysAndTheBagEmptiesEvenWithEverySinkOff) {
    engine::Engine::Reset();
    auto service = std::make_shared<AnalyticsService>();
    auto first = std::make_shared<RecordingSink>(false), second = std::make_shared<RecordingSink>(false);
    service->RegisterBiVendor(first);
    service->RegisterBiVendor(second);
    service->RegisterBiVendor(first); // once only
    EXPECT_EQ(service->Vendors().size(), 2u);

    // Both sinks are off, so neither receives this event, yet the bag has to be emptied. Otherwise
    // level_name and the rest would turn up in the c_session_end that follows, which is expected
    // to be empty.
    service->LogGameAutoSaveBIEvent("zerazo", 1, 2, 3, 4, "t", {{"Soldier", 3}, {"Soldier", 5}});
    EXPECT_TRUE(first->events.empty());
    first->enabled = second->enabled = true;
    service->LogSessionEndBIEvent();
    for (const auto& sink : {first, second})
        EXPECT_EQ(sink->events, (std::vector<std::pair<std::string, Bag>>{{"c_session_end", {}}}));

    // The second Soldier entry would repeat the name kills_Soldier, so its 5 is dropped and the 3
    // stays.
    service->LogGameAutoSaveBIEvent("zerazo", 1, 2, 3, 4, "t", {{"Soldier", 3}, {"Soldier", 5}});
    EXPECT_EQ(first->events.back().second, Then(Progress("zerazo", 1, 2, 3, 4, "t"), {{"kills_Soldier", std::string("3")}}));
}

TEST(AnalyticsServiceEvents, UserPropertiesReachTheEnabledSinksOnly) {
    engine::Engine::Reset();
    auto service = std::make_shared<AnalyticsService>();
    auto on = std::make_shared<RecordingSink>(true), off = std::make_shared<RecordingSink>(false);
    service->RegisterBiVendor(on);
    service->RegisterBiVendor(off);
    // The player id goes out twice, first as the sink's user id and then as the player_id
    // property; the sink that is off gets neither.
    service->SetUserProperties("P-1");
    EXPECT_EQ(service->PlayerId(), "P-1");
    EXPECT_EQ(on->calls, (std::vector<std::string>{"SetUserId P-1", "SetProperty player_id P-1"}));
    EXPECT_TRUE(off->calls.empty());
}

// The real service as the facade starts it after the login, over the real sinks.
class StartedAnalytics : public services_test::BackendFixture {
protected:
    // Initialize only begins the work, so frames are run until the ready milestone arrives. Title
    // data or a dependency status that start-up reads has to be set before this call.
    void Start() {
        facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
        facade->Initialize();
        ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
        analytics = std::dynamic_pointer_cast<AnalyticsService>(facade->Analytics());
        ASSERT_TRUE(analytics);
    }
    std::vector<JournalEvent>& Sent() { return platform::analytics::AnalyticsClient::Get().events; }
    static std::vector<std::string> Names(const std::vector<JournalEvent>& events) {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }
    // Two frames are run first, to let pending telemetry writes arrive before the list is read.
    std::vector<platform::backend::StoredTelemetry> Telemetry() {
        Frames(2);
        return backend->Telemetry();
    }
    PlatformServices* facade = nullptr;
    std::shared_ptr<AnalyticsService> analytics;
    // As a fixture member it is listening before a test creates the facade, so the milestone
    // cannot pass unnoticed.
    services_test::MilestoneCounter servicesUp{PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
};

TEST_F(StartedAnalytics, EventsReachTheClientAsTextAndTheBackEndAsTelemetry) {
    Start();
    EXPECT_TRUE(LogsContain("BI Service intialization successful, vendor - Velqo_SdkAnalytics"));
    EXPECT_TRUE(LogsContain("BI Service intialization successful, vendor - Velqo_BackendAnalytics"));
    Sent().clear();
    analytics->LogSessionEndBIEvent();
    analytics->LogGameAutoSaveBIEvent("zerazo", 2, 5, 80, 60, "00:41:10", {{"Soldier", 3}});
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[0], (JournalEvent{"c_session_end", {}})); // by name alone, once
    EXPECT_EQ(Sent()[1], (JournalEvent{"c_game_auto_save",
                                       {{"level_name", "zerazo"}, {"last_checkpoint", "2"}, {"last_campfire", "5"},
                                        {"health", "80"}, {"stamina", "60"}, {"timer", "00:41:10"},
                                        {"kills_Soldier", "3"}}}));
    const auto stored = Telemetry();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "c_session_end");
    EXPECT_EQ(stored[0].payloadJson, "{}");
    EXPECT_EQ(stored[0].eventNamespace, "custom");
    EXPECT_EQ(stored[0].entityId, BackendManager::EntityId);
    EXPECT_EQ(stored[0].entityType, BackendManager::EntityType);
    // Unlike the client, which gets "2" for the checkpoint, telemetry keeps the types of the bag:
    // 2 is written as a number. The kill count was already text in the bag and stays quoted.
    EXPECT_EQ(stored[1].payloadJson, R"({"level_name":"zerazo","last_checkpoint":2,"last_campfire":5,"health":80,)"
                                     R"("stamina":60,"timer":"00:41:10","kills_Soldier":"3"})");
    EXPECT_TRUE(LogsContain("Velqo_BackendAnalytics : telemetry event written: c_game_auto_save"));
    // And the client kept them in its journal.
    platform::analytics::AnalyticsClient::Get().CloseJournal();
    // The file may also hold events from start-up, so the size is checked as a lower bound and the
    // last entry is the one compared.
    auto journal = platform::analytics::ReadJournal(dir / platform::analytics::AnalyticsClient::kJournalFile);
    ASSERT_TRUE(journal);
    ASSERT_GE(journal->size(), 2u);
    EXPECT_EQ(journal->back(), Sent()[1]);
}

struct SwitchCase {
    const char* sdkValue;
    const char* telemetryValue;
    bool sdkOn, telemetryOn;
};
// googletest finds this by its name and parameter type, and prints the two texts for a failed case
// instead of the raw bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << '"' << c.sdkValue << "\" / \"" << c.telemetryValue << '"'; }
class AnalyticsSwitches : public StartedAnalytics, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AnalyticsSwitches, EachSinkFollowsItsOwnSwitch) {
    const SwitchCase c = GetParam();
    backend->SetTitleData(TitleDataKeys::AnalyticsSdkEnabled, c.sdkValue);
    backend->SetTitleData(TitleDataKeys::AnalyticsBackendEnabled, c.telemetryValue);
    Start();
    EXPECT_EQ(LogsContain("BI service not enabled, vendor - Velqo_SdkAnalytics"), !c.sdkOn);
    EXPECT_EQ(LogsContain("BI service not enabled, vendor - Velqo_BackendAnalytics"), !c.telemetryOn);
    // The SDK sink passes the user id to the client, so an empty id shows that a switched-off sink
    // is left out of the user properties too.
    EXPECT_EQ(platform::analytics::AnalyticsClient::Get().userId.empty(), !c.sdkOn);
    Sent().clear();
    analytics->LogGoldInBIEvent("store", 5);
    EXPECT_EQ(Sent().size(), c.sdkOn ? 1u : 0u);
    EXPECT_EQ(Telemetry().size(), c.telemetryOn ? 1u : 0u);
}

// The two switches read their text differently. The SDK one wants exactly "true", so "True" and
// "yes" leave it off. The telemetry one is parsed as a bool, ignoring case and surrounding blanks,
// so " FALSE " turns it off, while "maybe" cannot be parsed and falls back to on.
INSTANTIATE_TEST_SUITE_P(TitleData, AnalyticsSwitches,
                         ::testing::Values(SwitchCase{"true", "true", true, true},
                                           SwitchCase{"True", "True", false, true}, // text switch: exactly "true"
                                           SwitchCase{"false", " FALSE ", false, false},
                                           SwitchCase{"yes", "maybe", false, true})); // unreadable bool: default

TEST_F(StartedAnalytics, AFailedDependencyCheckIsLoggedAndTheStartUpGoesOn) {
    platform::analytics::AnalyticsClient::Get().dependencyStatus = platform::clients::DependencyStatus::UnavailableMissing;
    Start();
    const int failed = LogIndex("BI Service intialization failed, vendor - Velqo_SdkAnalytics");
    ASSERT_GE(failed, 0);
    EXPECT_TRUE(engine::Debug::CapturedContains(
        "Velqo_SdkAnalytics : Could not resolve all analytics dependencies: UnavailableMissing", engine::LogType::Error,
        false));
    // The order of the two lines shows that the failed SDK sink did not keep the next one from
    // starting. The first line's index was asserted to be 0 or more, so a missing success line,
    // with its negative index, fails here too.
    EXPECT_LT(failed, LogIndex("BI Service intialization successful, vendor - Velqo_BackendAnalytics"));
    EXPECT_TRUE(LogsContain("Analytics Service initialized, result:True"));
    EXPECT_FALSE(platform::analytics::AnalyticsClient::Get().CollectionEnabled());
    // Logged before error forwarding began, so not forwarded; later events still reach the client.
    EXPECT_EQ(Names(Sent()), std::vector<std::string>{});
    analytics->LogSessionEndBIEvent();
    EXPECT_EQ(Names(Sent()), std::vector<std::string>{"c_session_end"});
}

TEST_F(StartedAnalytics, ErrorLinesBecomeErrorEventsWarningsAndMessagesDoNot) {
    Start();
    ASSERT_TRUE(analytics->ForwardsErrors());
    Sent().clear();
    engine::Debug::LogWarning("just a warning");
    engine::Debug::Log("just a line");
    engine::Debug::LogError("Something broke");
    // Three lines were logged and one event is expected. The logged text becomes condition, and
    // stacktrace is sent even though it is empty.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0],
              (JournalEvent{"c_error", {{"error_info", "Error"}, {"stacktrace", ""}, {"condition", "Something broke"}}}));
}

TEST_F(StartedAnalytics, ErrorEventsCanBeSwitchedOff) {
    backend->SetTitleData(TitleDataKeys::ErrorEventsEnabled, "false");
    Start();
    EXPECT_FALSE(analytics->ForwardsErrors());
    Sent().clear();
    engine::Debug::LogError("Something broke");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(StartedAnalytics, ErrorsRaisedWhileSendingWaitTheirTurnAndNeverFeedOnThemselves) {
    Start();
    auto sink = std::make_shared<RecordingSink>();
    // A sink that fails loudly on every event it is given.
    sink->whileSending = [] { engine::Debug::LogError("RecordingSink failed"); };
    analytics->RegisterBiVendor(sink);
    Sent().clear();
    // One send sets off a chain: the sink logs an error during c_settings_restart, that error goes
    // out as c_error, and the sink then logs another. If this last one were forwarded as well,
    // each c_error would cause the next without end.
    analytics->LogSettingsRestartBIEvent("zerazo");
    // The error of the first send became its own event after it; the error of that one was not forwarded.
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[0], (std::pair<std::string, Bag>{"c_settings_restart", {{"level_name", "zerazo"}}}));
    EXPECT_EQ(sink->events[1].first, "c_error");
    EXPECT_EQ(sink->events[1].second, (Bag{{"error_info", "Error"}, {"stacktrace", ""}, {"condition", "RecordingSink failed"}}));
    // The SDK client, fed by another sink of the same service, gets the same two events, so the
    // chain is cut in the service and not just for the recorder.
    EXPECT_EQ(Names(Sent()), (std::vector<std::string>{"c_settings_restart", "c_error"}));
}

TEST_F(StartedAnalytics, AWorkerThreadsErrorIsSentOnTheMainThreadAtTheNextFrame) {
    // This status makes the crash reporter log an error while it starts, which is the error the
    // test follows. Start() is not used, because the recording sink has to be registered between
    // the creation of the service and that error.
    platform::crash::CrashReportingClient::Get().dependencyStatus = platform::clients::DependencyStatus::UnavailableOther;
    auto sink = std::make_shared<RecordingSink>();
    facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
    facade->Initialize();
    // The recorder joins as soon as the analytics service exists, before the crash reporter starts.
    ASSERT_TRUE(FramesUntil([&] { return facade->Analytics() != nullptr; }));
    facade->Analytics()->RegisterBiVendor(sink);
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    Frames(2);
    EXPECT_TRUE(LogsContain("Crash reporter initialized, result: True")); // it reports true either way
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].first, "c_error");
    // Index 2 is condition, after error_info and stacktrace, and holds the logged text.
    EXPECT_EQ(ToText(sink->events[0].second.at(2).second),
              "Velqo_CrashReporter : Could not resolve all crash reporting dependencies: UnavailableOther");
    // The test body runs on the main thread, so equal ids show that the event was delivered there.
    EXPECT_EQ(sink->threads[0], std::this_thread::get_id());
}

TEST_F(StartedAnalytics, AFailedTelemetryWriteIsAWarningAndIsDropped) {
    Start();
    // Set after Start so that start-up itself runs without the fault. The client's list and the
    // log capture are then cleared, so the checks below concern this one send.
    backend->SetFault(Call::WriteTelemetryEvents, Fault::Fail("Telemetry down"));
    Sent().clear();
    engine::Debug::ClearCapture();
    analytics->LogSessionEndBIEvent();
    Frames(2);
    EXPECT_TRUE(engine::Debug::CapturedContains("Velqo_BackendAnalytics : telemetry event c_session_end failed: error 1123: Telemetry down",
                                                engine::LogType::Warning, false));
    // The failure has to stay a warning. An Error line would be forwarded as c_error, that event
    // would go to telemetry as well, and with the fault still in place it would fail again.
    EXPECT_FALSE(engine::Debug::CapturedContains("", engine::LogType::Error, false));
    // The sinks do not depend on each other: the client keeps the event although its telemetry
    // write failed.
    EXPECT_EQ(Names(Sent()), std::vector<std::string>{"c_session_end"});
    EXPECT_TRUE(backend->Telemetry().empty());
}

} // namespace

namespace {

TEST_F(StartedAnalytics, TheMatchLayersAnalyticsReachTheServiceThroughTheFacade) {
    facade = engine::CreateGameObject("PlatformServices")->AddComponent<PlatformServices>();
    IMatchAnalytics* match = FindImplementation<IMatchAnalytics>();
    ASSERT_EQ(match, facade) << "the facade carries the match layer's analytics";
    // The last value, 12, is the honour. CampfireResting and MissionFailed get the same report but
    // leave the honour out of their events.
    MissionReport report{"zerazo", 3, 7, 55, 40, "00:20:00", {{"Soldier", 4}}, 12};
    match->MissionSuccess(report); // before the login: no analytics service, nothing sent
    EXPECT_TRUE(Sent().empty());
    facade->Initialize();
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0; }));
    Sent().clear();
    match->CampfireResting(report);
    match->MissionFailed(report);
    match->MissionSuccess(report);
    using platform::analytics::Parameter;
    const std::vector<Parameter> progress{{"level_name", "zerazo"}, {"last_checkpoint", "3"}, {"last_campfire", "7"},
                                          {"health", "55"},         {"stamina", "40"},         {"timer", "00:20:00"}};
    // Copies the shared progress before appending, so the expected lists do not build up on each
    // other.
    auto with = [&](std::vector<Parameter> more) {
        std::vector<Parameter> all = progress;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // honour_point sits between the progress and the kills, as in the service's own typed call.
    // The numbers appear as text because they are read from the client.
    EXPECT_EQ(Sent(), (std::vector<JournalEvent>{{"c_campfire", with({{"kills_Soldier", "4"}})},
                                                 {"c_mission_fail", with({{"kills_Soldier", "4"}})},
                                                 {"c_mission_success", with({{"honour_point", "12"}, {"kills_Soldier", "4"}})}}));
}

} // namespace
