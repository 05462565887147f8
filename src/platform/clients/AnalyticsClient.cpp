/*
 * Keeps analytics events in memory and, while a journal is open, also in a SQLite file.
 * OpenJournal checks the file through TryOpen, moves a damaged one aside and keeps the handle in
 * db_. LogEvent adds to the list and hands the event to Append, which writes it with its
 * parameters in one transaction. ReadJournal uses its own read-only connection and shares no state
 * with the client. Journal failures come back as text.
 */
#include "platform/clients/AnalyticsClient.h"

#include <sqlite3.h>

#include <utility>

#include "platform/storage/Sqlite.h"

namespace platform::analytics {
namespace fs = std::filesystem;
using sqlite::Statement;

namespace {

// IF NOT EXISTS lets this run on an existing journal too. Parameters are keyed by event and
// position, so one event may carry the same parameter name twice.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS event_parameters(event_id INTEGER NOT NULL, position INTEGER NOT NULL, "
    "name TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(event_id, position));";

// The handle's message describes its latest failure, so it must be read before another call on
// that handle or its closing. Without a handle only the code can be described.
std::string Why(sqlite3* db, int rc, const char* what) {
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// db is set only when every step succeeded. damaged tells OpenJournal that the file may be moved
// aside; any other failure leaves it in place.
struct Opened {
    sqlite3* db = nullptr;
    bool damaged = false;
    std::string reason;
};

// Opens (or creates) a journal and checks it before writing anything to it.
Opened TryOpen(const fs::path& file) {
    Opened r;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, const char* what) {
        r.damaged = sqlite::IsDamageCode(code);
        r.reason = Why(db, code, what);
        // SQLite can hand back a handle even when opening fails, so it is closed here too.
        // close_v2 also accepts statements of the calling scope that are not finalized yet.
        sqlite3_close_v2(db);
        return r;
    };
    if (rc != SQLITE_OK) return fail(rc, "opening");
    sqlite3_extended_result_codes(db, 1);
    // A file moved aside keeps its bytes: no checkpoint of its WAL until the checks pass.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    {
        Statement check(db, "PRAGMA quick_check");
        if ((rc = check.prepareCode()) != SQLITE_OK) return fail(rc, "checking");
        if ((rc = check.Step()) != SQLITE_ROW) return fail(rc, "checking");
        if (check.Text(0) != "ok") {
            r.damaged = true;
            r.reason = "the integrity check failed";
            sqlite3_close_v2(db);
            return r;
        }
    }
    {
        // A file whose events table is not a journal's is damaged too.
        Statement info(db, "SELECT COUNT(*) FROM pragma_table_info('events') WHERE name IN ('id', 'name')");
        Statement all(db, "SELECT COUNT(*) FROM pragma_table_info('events')");
        if ((rc = info.prepareCode()) != SQLITE_OK || (rc = all.prepareCode()) != SQLITE_OK) return fail(rc, "reading the layout");
        if ((rc = info.Step()) != SQLITE_ROW || (rc = all.Step()) != SQLITE_ROW) return fail(rc, "reading the layout");
        // A new file has no such table, counts 0 and passes. A table with columns id and title
        // counts 2 but matches only 1, so it is rejected.
        if (all.Int64(0) != 0 && info.Int64(0) != 2) {
            r.damaged = true;
            r.reason = "its \"events\" table is not a journal's";
            sqlite3_close_v2(db);
            return r;
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, "setting the journal mode");
    if ((rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc, "creating the tables");
    r.db = db;
    return r;
}

} // namespace

AnalyticsClient& AnalyticsClient::Get() {
    static AnalyticsClient client;
    return client;
}

// Clears the shared instance in place and closes the journal; rows already written stay in the
// file.
void AnalyticsClient::Reset() {
    AnalyticsClient& c = Get();
    c.checker_.Reset();
    c.CloseJournal();
    c.collectionEnabled_.store(false);
    c.dependencyStatus = DependencyStatus::Available;
    c.events.clear();
    c.userId.clear();
    c.userProperties.clear();
}

AnalyticsClient::~AnalyticsClient() {
    checker_.Join();
    CloseJournal();
}

AnalyticsClient::OpenReport AnalyticsClient::OpenJournal(const fs::path& dataDir) {
    CloseJournal();
    OpenReport report;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        report.problem = "cannot create " + dataDir.string() + ": " + ec.message();
        return report;
    }
    const fs::path file = dataDir / kJournalFile;
    Opened r = TryOpen(file);
    if (!r.db && r.damaged) {
        fs::path target;
        std::string why;
        if (!sqlite::MoveAside(file, target, why)) {
            report.problem = file.string() + " is damaged (" + r.reason + ") and " + why + "; it is left as it is";
            return report;
        }
        report.problem = file.string() + " was not a journal (" + r.reason + "); it was moved aside to " +
                         target.string() + " and a new journal is made";
        // Tried only once more: if this open fails too, the new failure is reported and nothing
        // else is moved. On success the report has opened set together with the text about the
        // move.
        r = TryOpen(file);
    }
    if (!r.db) {
        report.problem = "cannot open " + file.string() + ": " + r.reason;
        return report;
    }
    db_ = r.db;
    file_ = file;
    report.opened = true;
    return report;
}

void AnalyticsClient::CloseJournal() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
}

void AnalyticsClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) {
    checker_.Check(dependencyStatus, std::move(callback));
}

std::optional<std::string> AnalyticsClient::LogEvent(const std::string& name) { return LogEvent(name, {}); }

std::optional<std::string> AnalyticsClient::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    JournalEvent event{name, parameters};
    // Listed before the write, so the event stays in memory even if the journal fails. An empty
    // result means either a completed write or no open journal.
    events.push_back(event);
    return db_ ? Append(event) : std::nullopt;
}

std::optional<std::string> AnalyticsClient::Append(const JournalEvent& event) {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here, with nothing to
    // roll back, rather than at the insert.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Why(db_, rc, "starting the write");
    auto fail = [&](int code, const char* what) {
        std::string why = Why(db_, code, what);
        // Some errors make SQLite roll back by itself; autocommit is then on again and a ROLLBACK
        // would only fail. The message is taken first because this call would replace it.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return std::optional<std::string>(why);
    };
    Statement insert(db_, "INSERT INTO events(name) VALUES(?1)");
    if ((rc = insert.prepareCode()) != SQLITE_OK) return fail(rc, "preparing");
    // A failed bind makes the step answer with its code.
    if ((rc = insert.Bind(1, event.name).Step()) != SQLITE_DONE) return fail(rc, "writing the event");
    // Read before the parameter inserts, which change the connection's last rowid.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
    Statement param(db_, "INSERT INTO event_parameters(event_id, position, name, value) VALUES(?1, ?2, ?3, ?4)");
    if ((rc = param.prepareCode()) != SQLITE_OK) return fail(rc, "preparing");
    sqlite3_int64 position = 0;
    for (const Parameter& p : event.parameters) {
        param.Reset();
        if ((rc = param.Bind(1, id).Bind(2, position++).Bind(3, p.name).Bind(4, p.value).Step()) != SQLITE_DONE)
            return fail(rc, "writing a parameter");
    }
    if ((rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc, "committing");
    return std::nullopt;
}

std::optional<std::vector<JournalEvent>> ReadJournal(const fs::path& file, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<JournalEvent>> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    sqlite3* db = nullptr;
    // Without the CREATE flag a missing file is an error instead of a new empty journal.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = Why(db, rc, "opening");
        sqlite3_close_v2(db);
        return fail(why);
    }
    std::vector<JournalEvent> out;
    std::string why;
    {
        Statement events(db, "SELECT id, name FROM events ORDER BY id");
        Statement params(db, "SELECT name, value FROM event_parameters WHERE event_id = ?1 ORDER BY position");
        if ((rc = events.prepareCode()) != SQLITE_OK || (rc = params.prepareCode()) != SQLITE_OK) {
            why = Why(db, rc, "reading");
        } else {
            while ((rc = events.Step()) == SQLITE_ROW) {
                JournalEvent e{events.Text(1), {}};
                params.Reset();
                params.Bind(1, events.Int64(0));
                while ((rc = params.Step()) == SQLITE_ROW) e.parameters.push_back({params.Text(0), params.Text(1)});
                // rc still holds the failure here, so the check after the outer loop sees it and
                // no partial list is returned.
                if (rc != SQLITE_DONE) break;
                out.push_back(std::move(e));
            }
            if (rc != SQLITE_DONE) why = Why(db, rc, "reading");
        }
    }
    sqlite3_close_v2(db);
    if (!why.empty()) return fail(why);
    return out;
}

} // namespace platform::analytics
