/*
 * Wraps SQLite for stores that must survive a damaged file. A Statement holds the first failure of
 * its prepare, binds or steps and refuses further work until Reset, which can't clear a failed
 * prepare; a caller can so chain binds and check once at the end. OpenChecked hands out a
 * connection after the file passes an integrity check and the caller's shape check. OpenRecovering
 * acts on the outcome of an open callback: damage leads to MoveAside and one more try, while other
 * failures leave the file where it is.
 */
#include "platform/storage/Sqlite.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace platform::sqlite {
namespace fs = std::filesystem;

void Emit(const Logs& logs) {
    for (const auto& [type, message] : logs) {
        switch (type) {
        case engine::LogType::Error: engine::Debug::LogError(message); break;
        case engine::LogType::Warning: engine::Debug::LogWarning(message); break;
        default: engine::Debug::Log(message); break;
        }
    }
}

std::string ErrorText(sqlite3* db, int rc) {
    if (!db) return sqlite3_errstr(rc);
    std::string text = sqlite3_errmsg(db);
    if (int os = sqlite3_system_errno(db); os != 0) text += std::string(" (") + std::strerror(os) + ")";
    return text;
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db), sql_(sql) {
    prepareRc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
    if (prepareRc_ != SQLITE_OK) {
        Failed("preparing", prepareRc_);
    } else if (!stmt_) {
        // Only white space or a comment: nothing to run.
        prepareRc_ = SQLITE_MISUSE;
        // SQLite reports success with a null handle here, so the failure is set by hand; Failed
        // would add the connection's unrelated last message.
        rc_ = SQLITE_MISUSE;
        error_ = "preparing \"" + sql_ + "\": no statement in the text";
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Failed(const char* what, int rc) {
    // Later failures are often results of the first one, so the first is the one kept.
    if (rc_ != 0) return;
    rc_ = rc;
    error_ = std::string(what) + " \"" + sql_ + "\": " + ErrorText(db_, rc);
}

Statement& Statement::Bind(int index, const std::string& value) {
    if (ok()) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary; the explicit
        // size keeps embedded zero bytes. Parameter indexes start at 1.
        int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc != SQLITE_OK) Failed("binding", rc);
    }
    return *this;
}

Statement& Statement::Bind(int index, int value) {
    if (ok()) {
        int rc = sqlite3_bind_int(stmt_, index, value);
        if (rc != SQLITE_OK) Failed("binding", rc);
    }
    return *this;
}

Statement& Statement::Bind(int index, long long value) {
    if (ok()) {
        int rc = sqlite3_bind_int64(stmt_, index, value);
        if (rc != SQLITE_OK) Failed("binding", rc);
    }
    return *this;
}

Statement& Statement::BindBlob(int index, const std::vector<unsigned char>& value) {
    if (ok()) {
        int rc = sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) Failed("binding", rc);
    }
    return *this;
}

int Statement::Step() {
    // After a failed bind this returns that bind's code, so the statement doesn't run with a
    // missing parameter.
    if (!ok()) return rc_ != 0 ? rc_ : SQLITE_MISUSE;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Failed("running", rc);
        return rc;
    }
    return rc;
}

// A returned row counts as not finished: the result is then false with error() still empty, so
// this suits statements that yield no rows.
bool Statement::Run() { return Step() == SQLITE_DONE; }

void Statement::Reset() {
    if (!stmt_) return;
    // The code of the last step, already seen by its caller.
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps bound values, so they are cleared apart; a parameter not bound again
    // becomes NULL instead of carrying over.
    sqlite3_clear_bindings(stmt_);
    if (prepareRc_ == SQLITE_OK) {
        rc_ = 0;
        error_.clear();
    }
}

std::string Statement::Text(int column) const {
    if (!stmt_) return {};
    // The text call comes before the byte count because it may convert the value to UTF-8, which
    // changes the size. SQL NULL and an empty string both come back as "".
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::vector<unsigned char> Statement::Blob(int column) const {
    if (!stmt_) return {};
    auto p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt_, column)) : std::vector<unsigned char>();
}

long long Statement::Int64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    error = "running \"" + std::string(sql) + "\": " + (message ? message : ErrorText(db, rc));
    sqlite3_free(message);
    return false;
}

bool IsDamageCode(int rc) {
    // With extended codes on, damage can arrive as 779 (SQLITE_CORRUPT_INDEX), whose low byte 11
    // is SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenResult Fail(sqlite3* db, int rc, const std::string& what) {
    OpenResult r;
    r.outcome = IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    r.reason = what + ": " + ErrorText(db, rc);
    return r;
}

OpenResult OpenChecked(const fs::path& file, const std::function<OpenResult(sqlite3*)>& checkShape, sqlite3*& out) {
    out = nullptr;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Builds the result before closing, since ErrorText reads the message from the connection. A
    // failed open also comes here, because SQLite usually returns a handle that must still be
    // closed.
    auto fail = [&](int code, const std::string& what) {
        OpenResult r = Fail(db, code, what);
        sqlite3_close_v2(db); // statements still alive finish the close when finalised
        return r;
    };
    if (rc != SQLITE_OK) return fail(rc, "opening");
    if ((rc = sqlite3_extended_result_codes(db, 1)) != SQLITE_OK) return fail(rc, "configuring");
    if ((rc = sqlite3_busy_timeout(db, 5000)) != SQLITE_OK) return fail(rc, "configuring");
    // Until the checks pass, closing must not checkpoint a WAL into the file or delete it.
    if ((rc = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr)) != SQLITE_OK)
        return fail(rc, "configuring");
    // The first statement to read the header: a file that is not a database fails here.
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check.ok()) return fail(check.prepareCode(), "checking");
        // quick_check returns one row with "ok", or rows describing problems, so the first row is
        // enough to decide. A step that fails outright is sorted into damage or another failure by
        // its code.
        rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return fail(rc, "checking");
        auto verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            sqlite3_close_v2(db);
            return OpenResult::Damaged("the integrity check failed");
        }
    }
    // The outcome of checkShape is passed on unchanged, so the callback decides whether a wrong
    // shape counts as damage.
    if (OpenResult shape = checkShape(db); shape.outcome != OpenOutcome::Ok) {
        sqlite3_close_v2(db);
        return shape;
    }
    // Normal closing is restored, so the last connection to close folds the WAL into the file
    // again.
    if ((rc = sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr)) != SQLITE_OK)
        return fail(rc, "configuring");
    out = db;
    return OpenResult::Ok();
}

bool MoveAside(const fs::path& file, fs::path& target, std::string& reason) {
    auto withSuffix = [](const fs::path& p, const std::string& suffix) {
        fs::path r = p;
        r += suffix;
        return r;
    };
    std::error_code ec;
    for (int n = 1;; ++n) {
        target = withSuffix(file, ".corrupt-" + std::to_string(n));
        // A leftover WAL alone also blocks a name: if "prefs.corrupt-1-wal" exists, n goes on to
        // 2.
        if (!fs::exists(target, ec) && !fs::exists(withSuffix(target, "-wal"), ec)) break;
        if (n > 100000) {
            reason = "no free name to move it to";
            return false;
        }
    }
    fs::rename(file, target, ec);
    if (ec) {
        reason = "moving it aside failed: " + ec.message();
        return false;
    }
    fs::path wal = withSuffix(file, "-wal");
    if (fs::exists(wal, ec)) {
        fs::rename(wal, withSuffix(target, "-wal"), ec);
        if (ec) {
            reason = "moving its WAL aside failed: " + ec.message();
            return false;
        }
    }
    fs::remove(withSuffix(file, "-shm"), ec); // an index of the WAL only; no data
    return true;
}

OpenResult OpenRecovering(const fs::path& file, const StoreNames& names, const std::function<OpenResult()>& open,
                          Logs& logs) {
    const std::string owner = std::string(names.owner) + ": ";
    OpenResult r = open();
    if (r.outcome == OpenOutcome::Damaged) {
        fs::path target;
        std::string moveReason;
        // If the file can't be moved, open isn't run again and the outcome becomes Failed, so the
        // caller doesn't see damage as still to be handled.
        if (!MoveAside(file, target, moveReason)) {
            logs.emplace_back(engine::LogType::Error, owner + file.string() + " is damaged (" + r.reason + ") and " +
                                                          moveReason + "; the file is left as it is and " +
                                                          names.otherwise);
            r.outcome = OpenOutcome::Failed;
            return r;
        }
        logs.emplace_back(engine::LogType::Error, owner + file.string() + " is not a valid " + names.kind + " (" +
                                                      r.reason + "); it was moved aside to " + target.string() +
                                                      " and " + names.fresh + " is created");
        // The old name is now free, so this run can create a file. A second Damaged is turned into
        // Failed rather than retried, which bounds the work to two opens.
        r = open();
        if (r.outcome != OpenOutcome::Ok) {
            logs.emplace_back(engine::LogType::Error, owner + "creating a new " + file.string() + " failed (" +
                                                          r.reason + "); " + names.otherwise);
            r.outcome = OpenOutcome::Failed;
        }
    } else if (r.outcome == OpenOutcome::Failed) {
        logs.emplace_back(engine::LogType::Error,
                          owner + "cannot open " + file.string() + " (" + r.reason + "); " + names.otherwise);
    }
    return r;
}

} // namespace platform::sqlite
