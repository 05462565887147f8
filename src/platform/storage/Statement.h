#pragma once
// A prepared SQLite statement that finalises itself. Every call's result code is the
// caller's to check; text is bound as a copy.
#include <sqlite3.h>

#include <string>
#include <string_view>

namespace platform::storage {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
    // The preparation's result; an error code also when SQLite made no statement.
    int prepareCode() const { return ok() || rc_ != SQLITE_OK ? rc_ : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return stmt_; }

    int Bind(int i, std::string_view text) {
        return sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int Bind(int i, sqlite3_int64 v) { return sqlite3_bind_int64(stmt_, i, v); }
    int Step() { return sqlite3_step(stmt_); }
    int Reset() { return sqlite3_reset(stmt_); }
    std::string Text(int col) const {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    sqlite3_int64 Int(int col) const { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

} // namespace platform::storage
