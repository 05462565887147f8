#pragma once
// Stand-in of the analytics client library. It keeps what it is sent -- each event's name
// and its text parameters, or the name alone -- in a journal: one SQLite file in the data
// directory ("analytics.sqlite", WAL, bound parameters only), so a run's events can be read
// after it ends. Before OpenJournal, after CloseJournal or when the journal could not be
// opened, events are kept in memory only (`events`, which always records them).
//
// The dependency check answers on a worker thread; SetAnalyticsCollectionEnabled may be
// called from there. Everything else is main-thread only. Nothing here logs: failures are
// returned to the caller, which decides how loud they are.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/DependencyCheck.h"

struct sqlite3;

namespace platform::analytics {

using clients::DependencyStatus;

struct Parameter {
    std::string name;
    std::string value;
    bool operator==(const Parameter&) const = default;
};

struct JournalEvent {
    std::string name;
    std::vector<Parameter> parameters;
    bool operator==(const JournalEvent&) const = default;
};

class AnalyticsClient {
public:
    static constexpr const char* kJournalFile = "analytics.sqlite";

    static AnalyticsClient& Get();
    // Joins the running check, closes the journal and forgets every record (tests).
    static void Reset();

    struct OpenReport {
        bool opened = false;
        // What went wrong: why the journal could not be opened (events are then kept in
        // memory only), or where a damaged one was moved before a new one was made.
        std::string problem;
    };
    // Keeps events from now on in dataDir/analytics.sqlite, after those already in it. A
    // damaged file is moved aside ("<file>.corrupt-<n>") and a new journal made.
    OpenReport OpenJournal(const std::filesystem::path& dataDir);
    void CloseJournal();
    bool JournalOpen() const { return db_ != nullptr; }
    const std::filesystem::path& JournalFile() const { return file_; }

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback);
    void SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled_.store(enabled); }
    bool CollectionEnabled() const { return collectionEnabled_.load(); }
    void SetUserId(const std::string& id) { userId = id; }
    void SetUserProperty(const std::string& name, const std::string& value) { userProperties[name] = value; }

    // The reason the open journal could not keep the event; none when it was kept.
    std::optional<std::string> LogEvent(const std::string& name);
    std::optional<std::string> LogEvent(const std::string& name, const std::vector<Parameter>& parameters);

    // test controls and records
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    std::vector<JournalEvent> events;
    std::string userId;
    std::map<std::string, std::string> userProperties;
    int Checks() const { return checker_.Checks(); }
    void JoinCheck() { checker_.Join(); }

    AnalyticsClient() = default;
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

private:
    std::optional<std::string> Append(const JournalEvent& event);

    clients::DependencyChecker checker_;
    std::atomic<bool> collectionEnabled_{false};
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
};

// The events of a journal file in the order they were sent; none, with the reason in
// `error`, when the file cannot be read as a journal.
std::optional<std::vector<JournalEvent>> ReadJournal(const std::filesystem::path& file, std::string* error = nullptr);

} // namespace platform::analytics
