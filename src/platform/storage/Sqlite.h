#pragma once
// What the two SQLite stores (preferences, embedded back end) share: a prepared statement
// that carries its own failure, opening a file with its integrity and shape checked before
// anything is written, and moving a damaged file aside (kept, never deleted) before a new
// one is made in its place.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Debug.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

// Messages gathered where they cannot be logged at once (under a store's lock).
using Logs = std::vector<std::pair<engine::LogType, std::string>>;
void Emit(const Logs& logs);

// SQLite's message for the connection's last failure (or the code's text when there is no
// connection), with the operating system's reason when SQLite has one ("unable to open
// database file (Permission denied)").
std::string ErrorText(sqlite3* db, int rc);

// A prepared statement that finalises itself. A prepare that fails is kept as the
// statement's error ("preparing \"<sql>\": <SQLite's message>"); binding and stepping a
// statement that failed to prepare (or to bind) return that failure without reaching
// SQLite, so a null handle is never handed on.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && rc_ == 0; }
    int prepareCode() const { return prepareRc_; }
    sqlite3_stmt* get() const { return stmt_; }
    // The first failure, with the statement's text; "" while none.
    const std::string& error() const { return error_; }

    Statement& Bind(int index, const std::string& value);
    Statement& Bind(int index, int value);
    Statement& Bind(int index, long long value);
    Statement& BindBlob(int index, const std::vector<unsigned char>& value);
    // SQLITE_ROW or SQLITE_DONE, or the failure's code with error() set.
    int Step();
    // One step that must finish the statement.
    bool Run();
    void Reset();

    std::string Text(int column) const;
    std::vector<unsigned char> Blob(int column) const;
    long long Int64(int column) const;

private:
    void Failed(const char* what, int rc);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    int prepareRc_ = 0;
    int rc_ = 0; // first failure, 0 while none
    std::string error_;
};

// Runs one or more statements; false with the reason (statement and SQLite's message).
bool Exec(sqlite3* db, const char* sql, std::string& error);

// True for the codes that mean the file is not a database or is damaged.
bool IsDamageCode(int rc);

enum class OpenOutcome { Ok, Damaged, Failed };
struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Failed;
    std::string reason; // SQLite's error text or our own; never a stored value
    static OpenResult Ok() { return {OpenOutcome::Ok, {}}; }
    static OpenResult Damaged(std::string why) { return {OpenOutcome::Damaged, std::move(why)}; }
};
// The failure of `what` ("opening", "reading"), as damage or as another failure by its code.
OpenResult Fail(sqlite3* db, int rc, const std::string& what);

// Opens (or creates) `file` read-write and runs the integrity check and `checkShape` before
// anything is written, so that a file moved aside keeps its bytes. On success `out` holds
// the connection (extended codes on, a busy time-out set); otherwise nothing is left open.
OpenResult OpenChecked(const std::filesystem::path& file, const std::function<OpenResult(sqlite3*)>& checkShape,
                       sqlite3*& out);

// Renames the file (and its WAL, which belongs to it) to "<file>.corrupt-<n>" with the
// first free n, and drops the shared-memory index. False (with a reason) when the file
// could not be moved; a new store must then not be made, as a WAL left behind would be
// replayed into it.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& target, std::string& reason);

// How a store names itself in the messages of OpenRecovering.
struct StoreNames {
    const char* owner;     // "PlayerPrefs"
    const char* kind;      // "preferences database"
    const char* fresh;     // "a new, empty preferences store"
    const char* otherwise; // what happens when no file can be used: "preferences are kept in memory only"
};
// Runs `open`; a file it finds damaged is reported, moved aside and `open` runs once more
// on a new file. Messages go to `logs`; the result is the last `open`'s.
OpenResult OpenRecovering(const std::filesystem::path& file, const StoreNames& names,
                          const std::function<OpenResult()>& open, Logs& logs);

} // namespace platform::sqlite
