// The analytics, crash-reporting and push client stand-ins: checks answered on a worker
// thread, the analytics journal on disk, push deliveries on the main thread a frame later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/Engine.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/CrashReportingClient.h"
#include "platform/clients/PushClient.h"

namespace fs = std::filesystem;
using platform::clients::DependencyStatus;

namespace {

// Exercises three singleton clients, which the fixture resets before and after each test because
// they share one process. Dependency checks run their callback on a worker thread, so a test joins
// the check before it reads what the callback wrote. Push deliveries wait for an engine step,
// which Frame supplies. The journal tests open and close the analytics journal in a temp directory
// and read the file back separately, comparing it with the events the client keeps in memory.
class ClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        Reset();
        dir = fs::temp_directory_path() / ("clients-test-" + std::to_string(std::random_device{}()));
    }
    void TearDown() override {
        Reset();
        fs::remove_all(dir);
    }
    static void Reset() {
        platform::analytics::AnalyticsClient::Reset();
        platform::crash::CrashReportingClient::Reset();
        platform::push::PushClient::Reset();
    }
    static void Frame() { engine::Engine::Get().Step(1.f / 60.f); }
    auto& Analytics() { return platform::analytics::AnalyticsClient::Get(); }
    fs::path dir;
};

TEST_F(ClientsTest, DependencyChecksAnswerTheirScriptOnAWorkerThread) {
    auto& crash = platform::crash::CrashReportingClient::Get();
    crash.dependencyStatus = DependencyStatus::UnavailableUpdaterequired;
    std::thread::id answeredOn;
    // Starts at a value other than the scripted one, so the comparison below also proves that the
    // callback wrote it.
    DependencyStatus answered = DependencyStatus::Available;
    crash.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        answeredOn = std::this_thread::get_id();
        answered = s;
    });
    // The join must come before the reads below: it makes the worker's writes to the captured
    // locals visible here without a lock.
    crash.JoinCheck();
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    // A default id belongs to no thread. Without this line the check above would also pass if the
    // callback had never run.
    EXPECT_NE(answeredOn, std::thread::id());
    EXPECT_EQ(answered, DependencyStatus::UnavailableUpdaterequired);
    EXPECT_STREQ(platform::clients::ToString(answered), "UnavailableUpdaterequired");
    EXPECT_FALSE(crash.IsReporting());
    // Reporting starts with this call and not with the dependency check, whose answer was even an
    // unavailable one.
    crash.DefaultInstance();
    EXPECT_TRUE(crash.IsReporting());
}

TEST_F(ClientsTest, TheJournalKeepsEveryEventAcrossReopening) {
    using platform::analytics::JournalEvent;
    ASSERT_TRUE(Analytics().OpenJournal(dir).opened);
    // A false result means there was nothing to complain about; the event itself is recorded, as
    // the read below shows.
    EXPECT_FALSE(Analytics().LogEvent("c_session_end"));
    // The quotes and SQL in the value must come back unchanged, as data, and must not end the
    // statement that stores them.
    EXPECT_FALSE(Analytics().LogEvent("c_gold_in", {{"src_name", "it's'); DROP TABLE events;--"}, {"gold", "5"}}));
    Analytics().CloseJournal();
    // Reopening has to append: the two events of the first session are expected ahead of the one
    // logged next.
    ASSERT_TRUE(Analytics().OpenJournal(dir).opened);
    EXPECT_FALSE(Analytics().LogEvent("c_session_begin", {{"sign_in_method", "GUEST_LOGIN"}}));
    Analytics().CloseJournal();
    const std::vector<JournalEvent> expected{{"c_session_end", {}},
                                             {"c_gold_in", {{"src_name", "it's'); DROP TABLE events;--"}, {"gold", "5"}}},
                                             {"c_session_begin", {{"sign_in_method", "GUEST_LOGIN"}}}};
    std::string error;
    auto read = platform::analytics::ReadJournal(dir / platform::analytics::AnalyticsClient::kJournalFile, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(Analytics().events, expected); // also kept in memory, journal or not
}

TEST_F(ClientsTest, ADamagedJournalIsMovedAsideAndANewOneMade) {
    fs::create_directories(dir);
    const fs::path file = dir / platform::analytics::AnalyticsClient::kJournalFile;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the journal is read.
    std::ofstream(file) << "this is not a database, but it is someone's bytes";
    std::string error;
    EXPECT_FALSE(platform::analytics::ReadJournal(file, &error));
    // The error has to name the file, so that whoever reads the message can find it.
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;

    const auto report = Analytics().OpenJournal(dir);
    ASSERT_TRUE(report.opened);
    EXPECT_NE(report.problem.find("moved aside"), std::string::npos) << report.problem;
    fs::path aside = file;
    // Appends to the whole file name, where replace_extension would drop its ending. The number is
    // 1 because this is the first file set aside.
    aside += ".corrupt-1";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is not a database, but it is someone's bytes");
    EXPECT_FALSE(Analytics().LogEvent("c_session_end"));
    Analytics().CloseJournal();
    // The replacement starts empty, so it holds just the event logged after it was made.
    EXPECT_EQ(platform::analytics::ReadJournal(file)->size(), 1u);
}

TEST_F(ClientsTest, AJournalThatCannotBeOpenedLeavesTheClientInMemory) {
    fs::create_directories(dir / platform::analytics::AnalyticsClient::kJournalFile); // a directory in the way
    const auto report = Analytics().OpenJournal(dir);
    // Unlike a damaged file, this obstacle is not replaced: the journal stays closed and the
    // report says why, while logging goes on in memory.
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(report.problem.empty());
    EXPECT_FALSE(Analytics().LogEvent("c_session_end"));
    EXPECT_EQ(Analytics().events.size(), 1u);
}

TEST_F(ClientsTest, PushTokensAndMessagesArriveOnTheMainThreadAFrameLater) {
    auto& push = platform::push::PushClient::Get();
    std::vector<std::string> tokens, senders;
    std::thread::id deliveredOn;
    push.CheckAndFixDependenciesAsync([&](DependencyStatus) {
        // subscribed on the worker, as the push service does
        push.AddTokenReceived([&](const platform::push::TokenReceivedEventArgs& e) {
            deliveredOn = std::this_thread::get_id();
            tokens.push_back(e.Token);
        });
        push.AddMessageReceived([&](const platform::push::MessageReceivedEventArgs& e) { senders.push_back(e.From); });
    });
    push.JoinCheck();
    // The token does not arrive with the subscription; it waits for the next engine step. That is
    // also why this read cannot race with the worker, which has been joined.
    EXPECT_TRUE(tokens.empty());
    Frame();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0], push.CurrentToken());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    // A further frame must not deliver the same token again.
    Frame();
    EXPECT_EQ(tokens.size(), 1u); // once per registration or renewal
    // Copied, because the vector grows below and a reference into it could dangle.
    const std::string first = tokens[0];
    push.RenewToken("renewed");
    push.SendMessage({"back-end", {}});
    // The renewal and the message are both queued; neither handler runs inside the call that
    // caused it.
    EXPECT_EQ(tokens.size(), 1u);
    Frame();
    EXPECT_EQ(tokens, (std::vector<std::string>{first, "renewed"}));
    EXPECT_EQ(senders, std::vector<std::string>{"back-end"});
}

} // namespace
