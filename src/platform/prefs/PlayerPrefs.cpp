/*
 * Keeps typed preference values in an in-memory map that answers reads, and carries changes to an
 * SQLite table on request. Setters and deletions edit the map and, while a database is open, mark
 * what changed; saving replays those marks against the map's current contents in one transaction.
 * Opening first closes whatever was open, then fills the map from the file. The shared state sits
 * behind one mutex, and the helpers named "Locked" expect their caller to hold it already. Log
 * messages travel in a local list that the public functions emit once the lock's scope has ended.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "engine/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/Sqlite.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// int, float or string, in that order; the index is the stored type.
using Value = std::variant<int, float, std::string>;

// Indexed by Value::index(), so the order here must follow the variant's alternatives. The words
// are also written into the table's type column: rows saved under an old word would be skipped as
// unknown if it were changed.
constexpr const char* kTypeNames[] = {"int", "float", "string"};

// Messages are collected under the lock and written after it is released, so that a log
// listener may use the store.
using sqlite::Emit;
using sqlite::Fail;
using sqlite::Logs;
using sqlite::OpenOutcome;
using sqlite::OpenResult;
using sqlite::Statement;

struct State {
    // Not recursive: code that holds it must not call a public function of the store, or it would
    // deadlock.
    std::mutex mutex;
    // Null means in-memory mode; the other functions test this pointer to decide whether changes
    // need tracking.
    sqlite3* db = nullptr;
    fs::path file;
    std::map<std::string, Value, std::less<>> values;
    // Keys changed since the last Save (set or deleted); only kept while a file is open.
    std::set<std::string, std::less<>> dirty;
    // DeleteAll since the last Save: the table is emptied before the dirty keys are written.
    bool clearAll = false;
};

State& S() {
    // Built on the first call, so the store can be used even from another file's static
    // initialiser.
    static State s;
    return s;
}

// Hands the result code back through `rc`, so that the caller can pass it on to its own error
// report.
bool Exec(sqlite3* db, const char* sql, int& rc) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// Checks that an existing "prefs" table has the columns this store reads and writes, with
// "key" as its primary key. True when there is no such table yet.
OpenResult CheckSchema(sqlite3* db) {
    // For a table that does not exist this query returns no rows rather than an error, which
    // leaves `any` false and lets a new file pass.
    Statement info(db, "SELECT name, pk FROM pragma_table_info('prefs')");
    if (!info.ok()) return Fail(db, info.prepareCode(), "reading the table layout");
    bool any = false, key = false, type = false, value = false;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        any = true;
        auto name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
        std::string_view n = name ? name : "";
        int pk = sqlite3_column_int(info.get(), 1);
        // `pk` is the column's 1-based place in the primary key, and 0 for a column outside it.
        if (n == "key" && pk == 1) key = true;
        else if (n == "type") type = true;
        else if (n == "value") value = true;
    }
    if (rc != SQLITE_DONE) return Fail(db, rc, "reading the table layout");
    // Extra columns are tolerated; only a missing one of the three, or a "key" that does not lead
    // the primary key, rejects the table.
    if (any && !(key && type && value)) {
        return OpenResult::Damaged("its \"prefs\" table is not a preferences table");
    }
    return OpenResult::Ok();
}

// Opens (or creates) the file and reads every entry into `values`. On success `out` holds
// the connection; otherwise nothing is left open.
OpenResult TryOpen(const fs::path& file, sqlite3*& out, std::map<std::string, Value, std::less<>>& values,
                   Logs& logs) {
    // Both outputs are reset first, so a repeated attempt never mixes its entries with those of an
    // earlier one.
    out = nullptr;
    values.clear();
    sqlite3* db = nullptr;
    if (OpenResult checked = sqlite::OpenChecked(file, CheckSchema, db); checked.outcome != OpenOutcome::Ok)
        return checked;
    int rc = SQLITE_OK;
    // Shared exit for errors after the connection is open. The error text is taken from the
    // connection before it is closed, and partly read entries are dropped.
    auto fail = [&](int code, const std::string& what) {
        OpenResult r = Fail(db, code, what);
        sqlite3_close_v2(db); // statements still alive finish the close when finalised
        values.clear();
        return r;
    };
    {
        Statement wal(db, "PRAGMA journal_mode=WAL");
        if (!wal.ok()) return fail(wal.prepareCode(), "setting the journal mode");
        rc = sqlite3_step(wal.get());
        if (rc != SQLITE_ROW) return fail(rc, "setting the journal mode");
        auto mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
        // Another journal mode still gives a working store, so this is a warning and loading goes
        // on.
        if (!mode || std::string_view(mode) != "wal") {
            logs.emplace_back(engine::LogType::Warning,
                              "PlayerPrefs: " + file.string() + ": the WAL journal is not available (journal mode \"" +
                                  (mode ? mode : "") + "\")");
        }
    }
    // With the WAL a committed Save is in the file as soon as the commit returns, so it
    // survives the process being killed; the disk is synced at checkpoints only, which keeps
    // the frame that saves from waiting on the disk.
    if (!Exec(db, "PRAGMA synchronous=NORMAL", rc)) return fail(rc, "setting the sync mode");

    // IF NOT EXISTS accepts an existing table whatever its columns, so this statement cannot stand
    // in for the layout check. "value" has no declared type, so SQLite keeps each value in the
    // storage class it was bound with.
    if (!Exec(db,
              "CREATE TABLE IF NOT EXISTS prefs ("
              "key TEXT PRIMARY KEY NOT NULL, "
              "type TEXT NOT NULL, "
              "value)",
              rc)) {
        return fail(rc, "creating the table");
    }

    Statement select(db, "SELECT key, type, value FROM prefs");
    if (!select.ok()) return fail(select.prepareCode(), "reading");
    sqlite3_stmt* st = select.get();
    // Skipped rows stay in the file: a save touches only changed keys, so such a row remains until
    // its key is set or deleted, or everything is deleted.
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
            ++skipped;
            continue;
        }
        auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The byte count is passed explicitly, so a key containing a zero byte is not cut short.
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        auto typeText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string_view type = typeText ? typeText : "";
        int valueType = sqlite3_column_type(st, 2);
        // The type word and the cell's storage class must agree. The value is read as 64 bits and
        // range-checked before narrowing: with a 32-bit int, 3000000000 is skipped instead of
        // wrapping to a negative number.
        if (type == kTypeNames[0] && valueType == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ++skipped;
                continue;
            }
            values[std::move(key)] = static_cast<int>(v);
        } else if (type == kTypeNames[1] && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            // An integer cell under the "float" word is accepted too, so a stored 2 loads as 2.0f.
            values[std::move(key)] = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (type == kTypeNames[1] && valueType == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            values[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
        } else if (type == kTypeNames[2] && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB)) {
            const void* data = valueType == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, 2))
                                                        : sqlite3_column_blob(st, 2);
            // Asked for after the text or blob pointer, because fetching text may convert the cell
            // and change its byte count.
            auto size = static_cast<size_t>(sqlite3_column_bytes(st, 2));
            // SQLite returns a null pointer for a zero-length blob, which becomes an empty string
            // here.
            values[std::move(key)] = std::string(data ? static_cast<const char*>(data) : "", data ? size : 0);
        } else {
            ++skipped;
        }
    }
    // The loop also ends on a read error; without this check a partly read file would pass for a
    // complete one.
    if (rc != SQLITE_DONE) return fail(rc, "reading");
    if (skipped > 0) {
        logs.emplace_back(engine::LogType::Warning, "PlayerPrefs: " + file.string() + ": skipped " +
                                                        std::to_string(skipped) +
                                                        " entries of unknown type or out of range");
    }
    out = db;
    return {OpenOutcome::Ok, {}};
}

// Writes the pending changes. The caller holds the mutex. The marks are cleared only after a
// successful commit, so after any failure the next call attempts the same work again.
bool SaveLocked(State& s, Logs& logs) {
    if (!s.db) {
        s.dirty.clear();
        s.clearAll = false;
        return true;
    }
    if (s.dirty.empty() && !s.clearAll) return true;

    sqlite3* db = s.db;
    int rc = SQLITE_OK;
    std::string step;
    // The message is built before the rollback, which would replace the connection's error text.
    // Autocommit is off only inside a transaction, so no rollback is sent when BEGIN itself failed
    // or SQLite has already rolled back.
    auto failed = [&](const std::string& what) {
        std::string message = "PlayerPrefs: saving " + s.file.string() + " failed while " + what + ": " +
                              sqlite3_errmsg(db) + "; " + std::to_string(s.dirty.size()) +
                              " changed keys are kept for the next Save";
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        logs.emplace_back(engine::LogType::Error, std::move(message));
        return false;
    };

    // IMMEDIATE takes the write lock at once, so a competing writer shows up here rather than
    // halfway through the changes.
    if (!Exec(db, "BEGIN IMMEDIATE", rc)) return failed("starting the transaction");
    if (s.clearAll && !Exec(db, "DELETE FROM prefs", rc)) return failed("deleting all keys");

    Statement upsert(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
    Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
    if (!upsert.ok() || !remove.ok()) return failed("preparing");

    // A mark says only that a key changed; the map decides what is written. A key set to 1, then
    // to 2, gets one upsert with 2, and a key set and then deleted gets one DELETE, harmless if
    // the row never existed.
    for (const std::string& key : s.dirty) {
        auto it = s.values.find(key);
        sqlite3_stmt* st = it == s.values.end() ? remove.get() : upsert.get();
        // A statement that has been stepped must be reset before it accepts new bindings. Clearing
        // them keeps the previous key's values from carrying over.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK && it != s.values.end()) {
            const Value& v = it->second;
            // The type word is static text that outlives the statement, so SQLite need not copy
            // it, unlike the key and string values.
            rc = sqlite3_bind_text(st, 2, kTypeNames[v.index()], -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) {
                if (auto i = std::get_if<int>(&v)) rc = sqlite3_bind_int(st, 3, *i);
                else if (auto f = std::get_if<float>(&v)) rc = sqlite3_bind_double(st, 3, static_cast<double>(*f));
                else {
                    const auto& str = std::get<std::string>(v);
                    // Bound with its length, so zero bytes inside the string are stored as well.
                    rc = sqlite3_bind_text64(st, 3, str.data(), str.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                }
            }
        }
        if (rc != SQLITE_OK) return failed("binding");
        rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) return failed("writing");
    }
    sqlite3_reset(upsert.get());
    sqlite3_reset(remove.get());
    if (!Exec(db, "COMMIT", rc)) return failed("committing");
    s.dirty.clear();
    s.clearAll = false;
    return true;
}

// Saves, closes and resets to an empty in-memory store; the caller holds the mutex. The reset
// happens even if the save failed, so those changes are then gone.
void CloseLocked(State& s, Logs& logs) {
    if (s.db) {
        // A pending DeleteAll counts as one change: DeleteAll followed by two new keys gives 3.
        size_t pending = s.dirty.size() + (s.clearAll ? 1 : 0);
        if (!SaveLocked(s, logs)) {
            logs.emplace_back(engine::LogType::Error, "PlayerPrefs: closing " + s.file.string() + " lost " +
                                                          std::to_string(pending) + " unsaved changes");
        }
        // sqlite3_close refuses while statements are still alive; the fallback below accepts that
        // and completes the close when the last one is finalised.
        int rc = sqlite3_close(s.db);
        if (rc != SQLITE_OK) {
            logs.emplace_back(engine::LogType::Error,
                              "PlayerPrefs: closing " + s.file.string() + ": " + sqlite3_errstr(rc));
            sqlite3_close_v2(s.db);
        }
        s.db = nullptr;
    }
    s.file.clear();
    s.values.clear();
    s.dirty.clear();
    s.clearAll = false;
}

// Marks the key even if the value is unchanged. Without an open file nothing is marked, so values
// set in memory never reach a file opened later.
void Put(const std::string& key, Value value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.values.insert_or_assign(key, std::move(value));
    if (s.db) s.dirty.insert(key);
}

// T must be exactly the held alternative; nothing is converted. The result is a copy, so it stays
// valid after the lock is released and the map changes.
template <class T> T Get(const std::string& key, const T& defaultValue) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    if (auto v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

} // namespace

bool PlayerPrefs::Open(const fs::path& dataDir) {
    State& s = S();
    Logs logs;
    bool opened = false;
    {
        std::lock_guard lock(s.mutex);
        // Runs before the new directory is even examined, so a failed open still leaves the
        // previous store saved and closed. It also clears the change marks, so the newly loaded
        // entries start out unmodified.
        CloseLocked(s, logs);
        const fs::path file = dataDir / kFileName;
        // An empty string means success; otherwise it holds the reason, which goes into the log.
        if (std::string why = PrepareDataDirectory(dataDir); !why.empty()) {
            logs.emplace_back(engine::LogType::Error, "PlayerPrefs: cannot use the data directory: " + why +
                                                          "; preferences are kept in memory only");
        } else {
            sqlite3* db = nullptr;
            const sqlite::StoreNames names{"PlayerPrefs", "preferences database", "a new, empty preferences store",
                                           "preferences are kept in memory only"};
            OpenResult r = sqlite::OpenRecovering(
                file, names, [&] { return TryOpen(file, db, s.values, logs); }, logs);
            if (r.outcome == OpenOutcome::Ok) {
                s.db = db;
                s.file = file;
                opened = true;
            } else {
                s.values.clear();
            }
        }
    }
    Emit(logs);
    return opened;
}

void PlayerPrefs::Close() {
    State& s = S();
    Logs logs;
    {
        std::lock_guard lock(s.mutex);
        CloseLocked(s, logs);
    }
    Emit(logs);
}

bool PlayerPrefs::IsOpen() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

// The argument's C++ type selects the variant alternative, and through it the type word written to
// the file, in this setter and the two below.
void PlayerPrefs::SetInt(const std::string& key, int value) { Put(key, value); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Put(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Put(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, defaultValue);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.values.erase(key);
    // Marked even when it was not loaded: the file may hold an entry that was skipped.
    if (s.db) s.dirty.insert(key);
}

void PlayerPrefs::DeleteAll() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    // Earlier marks are pointless once the whole table is to be emptied. Keys set afterwards are
    // marked afresh and written after the wipe: set "a", DeleteAll, set "b", Save leaves only "b".
    s.dirty.clear();
    if (s.db) s.clearAll = true;
}

bool PlayerPrefs::Save() {
    State& s = S();
    Logs logs;
    bool ok;
    {
        std::lock_guard lock(s.mutex);
        ok = SaveLocked(s, logs);
    }
    Emit(logs);
    return ok;
}

} // namespace platform
