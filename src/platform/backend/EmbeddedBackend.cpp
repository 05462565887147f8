/*
 * Keeps a whole player back end in one local SQLite file: accounts, social links, player data,
 * title data, telemetry and push registrations, plus the tables that the store and rewards parts
 * bring along. Open checks the file's layout, creates missing tables and seeds them, and hands out
 * an object only if all of that worked. Each client call passes Answer a function that fills a
 * result and returns an Outcome, with the two callbacks beside it. The logins end in StartSession,
 * which sets the signed-in player that most other calls here require, so a login comes first.
 * Writes of several rows run in one transaction and are rolled back as a whole on failure.
 */
#include "platform/backend/EmbeddedBackend.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "platform/backend/AnswerQueue.h"
#include "platform/backend/EmbeddedBackendParts.h"
#include "platform/security/PasswordHash.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/Sqlite.h"

namespace platform::backend {
namespace fs = std::filesystem;
using sqlite::Statement;

namespace {

// A plain pointer, so a message that starts with it needs a std::string as the next operand; two
// char pointers cannot be added.
constexpr const char* kLogPrefix = "EmbeddedBackend: ";

// Writes two upper-case digits for each byte, high half first: the byte 0x3F gives "3F". The
// result has 2 * n characters, and none for n = 0. Stored identities and player ids have this
// form, so a change of case would stop existing rows from matching.
std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The result is twice as long as the byte count: 8 bytes give a 16-character player id, 24 bytes a
// 48-character session ticket. An empty string means the random generator failed.
std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) return {};
    return Hex(buf.data(), bytes);
}

// What a provider handed over becomes a stable identity that says nothing of the token.
std::string Identity(const std::string& token) {
    // SHA-256 fills 32 of these bytes, so an identity has 64 hex digits. The hash takes no salt
    // because the same token must give the same identity each time: social_links is searched by
    // it. An empty result means that hashing failed.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(token.data(), token.size(), md, &n, EVP_sha256(), nullptr) != 1) return {};
    return Hex(md, n);
}

// Each statement creates a table only if it is absent and never alters one that exists. A column
// added here therefore does not reach an existing file, and the same column has to be listed in
// Tables() for CheckShape to look for it.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
  player_id TEXT PRIMARY KEY, device_id TEXT UNIQUE, email TEXT UNIQUE, username TEXT UNIQUE,
  pw_salt BLOB, pw_hash BLOB, pw_iterations INTEGER);
CREATE TABLE IF NOT EXISTS social_links(
  provider TEXT NOT NULL, identity TEXT NOT NULL, player_id TEXT NOT NULL, PRIMARY KEY(provider, identity));
CREATE TABLE IF NOT EXISTS user_data(
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, version INTEGER NOT NULL,
  PRIMARY KEY(player_id, key));
CREATE TABLE IF NOT EXISTS title_data(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS recovery_mail(id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT, template_id TEXT);
CREATE TABLE IF NOT EXISTS telemetry(
  id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL, entity_id TEXT NOT NULL, entity_type TEXT NOT NULL,
  namespace TEXT NOT NULL, name TEXT NOT NULL, payload TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push_registrations(
  player_id TEXT PRIMARY KEY, device_token TEXT NOT NULL, confirm INTEGER NOT NULL, confirmation_message TEXT NOT NULL);
)";

// The layout CheckShape expects, kept in step with kSchema by hand. The second list is the primary
// key, and its order counts: (provider, identity) is not the same key as (identity, provider). The
// upserts further down rely on these keys to find the row they replace.
const std::vector<TableShape>& Tables() {
    static const std::vector<TableShape> tables = {
        {"accounts", {"player_id", "device_id", "email", "username", "pw_salt", "pw_hash", "pw_iterations"}, {"player_id"}},
        {"social_links", {"provider", "identity", "player_id"}, {"provider", "identity"}},
        {"user_data", {"player_id", "key", "value", "version"}, {"player_id", "key"}},
        {"title_data", {"key", "value"}, {"key"}},
        {"recovery_mail", {"id", "email", "template_id"}, {"id"}},
        {"telemetry", {"id", "player_id", "entity_id", "entity_type", "namespace", "name", "payload"}, {"id"}},
        {"push_registrations", {"player_id", "device_token", "confirm", "confirmation_message"}, {"player_id"}},
    };
    return tables;
}

// Used for messages only: provider and identity become "provider, identity".
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Compares the tables already in the file with the expected layout. A missing table passes, since
// TryOpen creates it afterwards, and so do extra columns. A missing column or a different primary
// key counts as damage, while an error during reading is reported through sqlite::Fail.
sqlite::OpenResult CheckShape(sqlite3* db) {
    std::vector<TableShape> tables = Tables();
    // Begin and end come from two separate calls, so StoreTables and RewardsTables must return a
    // reference to one lasting vector, as Tables does. Returned by value, the two iterators would
    // belong to different vectors.
    tables.insert(tables.end(), StoreTables().begin(), StoreTables().end());
    tables.insert(tables.end(), RewardsTables().begin(), RewardsTables().end());
    for (const TableShape& table : tables) {
        // The pk column is 0 for a column outside the primary key and otherwise its place in the
        // key, counted from 1. The query gives no rows for a table that does not exist.
        Statement info(db, "SELECT name, pk FROM pragma_table_info(?1)");
        info.Bind(1, std::string(table.name));
        std::vector<std::string> columns;
        std::vector<std::pair<long long, std::string>> key;
        int rc;
        while ((rc = info.Step()) == SQLITE_ROW) {
            columns.push_back(info.Text(0));
            if (info.Int64(1) > 0) key.emplace_back(info.Int64(1), info.Text(0));
        }
        if (rc != SQLITE_DONE) return sqlite::Fail(db, rc, "reading the layout of \"" + std::string(table.name) + "\"");
        if (columns.empty()) continue; // made below
        for (const std::string& wanted : table.columns)
            if (std::find(columns.begin(), columns.end(), wanted) == columns.end())
                return sqlite::OpenResult::Damaged("its \"" + std::string(table.name) + "\" table has no column \"" +
                                                   wanted + "\"");
        // Rows arrive in column order, which need not be key order. Sorting the (place, name)
        // pairs puts the key in its declared order: (2, identity), (1, provider) becomes provider,
        // identity.
        std::sort(key.begin(), key.end());
        std::vector<std::string> keyColumns;
        for (auto& [order, column] : key) keyColumns.push_back(column);
        if (keyColumns != table.key)
            return sqlite::OpenResult::Damaged("the key of its \"" + std::string(table.name) + "\" table is (" +
                                               Joined(keyColumns) + "), not (" + Joined(table.key) + ")");
    }
    return sqlite::OpenResult::Ok();
}

// Opens the file, checks it and makes the missing tables. On success `out` holds the connection.
sqlite::OpenResult TryOpen(const fs::path& file, sqlite3*& out) {
    sqlite3* db = nullptr;
    // The layout check runs before any table is created. A table left out of an old file is thus
    // seen as missing and made below, while one with the wrong shape stops the opening before
    // anything is added.
    if (auto checked = sqlite::OpenChecked(file, CheckShape, db); checked.outcome != sqlite::OpenOutcome::Ok)
        return checked;
    std::string error;
    // WAL with NORMAL sync: a commit is in the file when it returns (a killed process keeps
    // it) without waiting on the disk in the frame that answers.
    if (!sqlite::Exec(db, "PRAGMA journal_mode=WAL", error) || !sqlite::Exec(db, "PRAGMA synchronous=NORMAL", error) ||
        !sqlite::Exec(db, kSchema, error) || !sqlite::Exec(db, kStoreSchema, error) ||
        !sqlite::Exec(db, kRewardsSchema, error)) {
        // The error code is read while the connection is still open, and before another call on it
        // can replace the code. It decides between a damaged file and one that merely could not be
        // used this time, which OpenRecovering receives as different outcomes.
        sqlite::OpenResult r{sqlite::IsDamageCode(sqlite3_extended_errcode(db)) ? sqlite::OpenOutcome::Damaged
                                                                                : sqlite::OpenOutcome::Failed,
                             error};
        sqlite3_close_v2(db);
        return r;
    }
    // Set on success alone; on the failure path above the connection is closed here and the
    // caller's pointer stays as it was.
    out = db;
    return sqlite::OpenResult::Ok();
}

} // namespace

// Turns a storage failure into the error a caller receives and logs it on the way, so code that
// returns this need not log again. The result is ServiceUnavailable whatever the cause; the cause
// itself is only in the text.
BackendError StoreError(const std::string& why) {
    engine::Debug::LogError(kLogPrefix + why);
    return {"The back end's store failed: " + why, ErrorCode::ServiceUnavailable, ""};
}

// With details the form is "error 7: message (details)", where 7 stands for the numeric value of
// the code; without them the brackets are left out.
std::string BackendError::GenerateErrorReport() const {
    std::string report = "error " + std::to_string(static_cast<int>(Error)) + ": " + ErrorMessage;
    if (!ErrorDetails.empty()) report += " (" + ErrorDetails + ")";
    return report;
}

// The switch has no default label, so a compiler that checks enum switches can warn when a new
// Call has no name here. The "?" after it covers a value outside the enum.
const char* CallName(Call call) {
    switch (call) {
    case Call::LoginWithDeviceId: return "LoginWithDeviceId";
    case Call::LoginWithEmail: return "LoginWithEmail";
    case Call::AddUsernamePassword: return "AddUsernamePassword";
    case Call::SendAccountRecoveryEmail: return "SendAccountRecoveryEmail";
    case Call::LinkGoogleAccount: return "LinkGoogleAccount";
    case Call::LinkGameCenterAccount: return "LinkGameCenterAccount";
    case Call::LoginWithFacebook: return "LoginWithFacebook";
    case Call::GetUserData: return "GetUserData";
    case Call::UpdateUserData: return "UpdateUserData";
    case Call::GetTitleData: return "GetTitleData";
    case Call::WriteTelemetryEvents: return "WriteTelemetryEvents";
    case Call::AndroidDevicePushNotificationRegistration: return "AndroidDevicePushNotificationRegistration";
    case Call::GetCatalogItems: return "GetCatalogItems";
    case Call::GetStoreItems: return "GetStoreItems";
    case Call::GetUserInventory: return "GetUserInventory";
    case Call::PurchaseItem: return "PurchaseItem";
    case Call::AddUserVirtualCurrency: return "AddUserVirtualCurrency";
    case Call::SubtractUserVirtualCurrency: return "SubtractUserVirtualCurrency";
    case Call::GetAdPlacements: return "GetAdPlacements";
    case Call::ReportAdActivity: return "ReportAdActivity";
    case Call::RewardAdActivity: return "RewardAdActivity";
    case Call::ValidateGooglePlayPurchase: return "ValidateGooglePlayPurchase";
    }
    return "?";
}

namespace {
// A static inside a function is built on first use, so Client and SetClient also work while other
// global objects are still being constructed.
std::shared_ptr<IBackendClient>& ClientSlot() {
    static std::shared_ptr<IBackendClient> client;
    return client;
}
} // namespace

// Returns a copy of the pointer. A caller that holds it keeps that client alive even after
// SetClient has put another in its place; before the first SetClient the result is null.
std::shared_ptr<IBackendClient> Client() { return ClientSlot(); }
void SetClient(std::shared_ptr<IBackendClient> client) { ClientSlot() = std::move(client); }

// Autocommit is off only inside a transaction. The test matters because SQLite ends the
// transaction itself on some errors, such as a full disk, and a ROLLBACK would then fail. It also
// makes this harmless after a BEGIN that never succeeded.
void EmbeddedBackend::RollBack() {
    if (!sqlite3_get_autocommit(db_)) {
        std::string ignored;
        sqlite::Exec(db_, "ROLLBACK", ignored);
    }
}

// Rolls back before the error is built, so by the time the caller gets its failed Outcome none of
// the rows of the transaction remain.
EmbeddedBackend::Outcome EmbeddedBackend::AbortWrite(const std::string& why) {
    RollBack();
    return {false, StoreError(why)};
}

// Returns null if the directory, the database or the seeding fails. Messages are gathered in logs
// and emitted together at the end, and the last error among them is copied to the error argument,
// which may be null and is left alone on success.
std::shared_ptr<EmbeddedBackend> EmbeddedBackend::Open(const fs::path& dataDir, const fs::path& seedDir,
                                                       std::string* error) {
    const fs::path file = dataDir / kFileName;
    sqlite::Logs logs;
    std::shared_ptr<EmbeddedBackend> backend;
    if (std::string why = PrepareDataDirectory(dataDir); !why.empty()) {
        logs.emplace_back(engine::LogType::Error, kLogPrefix + std::string("cannot use the data directory: ") + why +
                                                      "; the back end is not available");
    } else {
        sqlite3* db = nullptr;
        const sqlite::StoreNames names{"EmbeddedBackend", "back-end database", "a new, empty back end",
                                       "the back end is not available"};
        // The lambda writes to db, and db is read only after the outcome is Ok, because TryOpen
        // leaves it unset on failure.
        if (sqlite::OpenRecovering(file, names, [&] { return TryOpen(file, db); }, logs).outcome ==
            sqlite::OpenOutcome::Ok) {
            backend.reset(new EmbeddedBackend(db, file));
            const fs::path seed = seedDir / kTitleDataSeed;
            std::error_code ec;
            std::string seedError;
            // A missing title data file is no error and its step is skipped, whereas SeedStore and
            // SeedAds get the directory and are called regardless. The first step to fail stops
            // the rest, and the reset below then closes the database through the destructor.
            if ((fs::exists(seed, ec) && !backend->SeedTitleData(seed, seedError)) ||
                !backend->SeedStore(seedDir, seedError) || !backend->SeedAds(seedDir, seedError)) {
                logs.emplace_back(engine::LogType::Error, kLogPrefix + seedError);
                backend.reset();
            }
        }
    }
    sqlite::Emit(logs);
    if (!backend && error) {
        error->clear();
        for (const auto& [type, message] : logs)
            if (type == engine::LogType::Error) *error = message; // the last one is the fatal one
    }
    return backend;
}

EmbeddedBackend::EmbeddedBackend(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

EmbeddedBackend::~EmbeddedBackend() {
    // sqlite3_close refuses while a statement is still unfinished and leaves the connection valid,
    // so its error text can still be read. sqlite3_close_v2 then gives up the handle, and SQLite
    // frees it when the last statement is gone.
    if (int rc = sqlite3_close(db_); rc != SQLITE_OK) {
        engine::Debug::LogError(kLogPrefix + std::string("closing ") + file_.string() + ": " +
                                sqlite::ErrorText(db_, rc));
        sqlite3_close_v2(db_);
    }
}

// Returns the file's raw text, not the parsed document, so each caller parses it again in the form
// it needs. No value means that the file could not be used.
std::optional<std::string> ReadSeedText(const fs::path& file) {
    // Designer data: held to the same limits as every data file.
    std::error_code ec;
    // The size is checked before reading, so a file above the limit is never loaded into memory.
    const auto size = fs::file_size(file, ec);
    if (ec || size > engine::Resources::kMaxFileBytes) {
        engine::Debug::LogError(kLogPrefix + std::string("seed ") + file.string() +
                                (ec ? " cannot be read: " + ec.message() : " is above the size limit"));
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!engine::Resources::ParseJson(text, file.string())) return std::nullopt;
    return text;
}

// Shared ending for a failed seeding step: it builds the message, undoes the open transaction and
// returns false, so a step can return this call directly.
bool EmbeddedBackend::SeedFailed(const char* what, const std::string& why, std::string& error) {
    error = std::string("seeding ") + what + " into " + file_.string() + " failed: " + why +
            "; the back end is not available";
    RollBack();
    return false;
}

// Adds the seed's keys to title_data. False is kept for database failures, which make Open give
// up; a seed that is unreadable or not an object returns true and the back end starts without it.
bool EmbeddedBackend::SeedTitleData(const fs::path& seedFile, std::string& error) {
    // A seed that cannot be read leaves the stored title data as it is.
    const auto text = ReadSeedText(seedFile);
    if (!text) return true;
    // With exceptions turned off, bad JSON gives a discarded value. That is not an object, so the
    // next test covers it too.
    const engine::Json json = engine::Json::parse(*text, nullptr, false);
    if (!json.is_object()) {
        engine::Debug::LogError(kLogPrefix + std::string("title data seed is not a JSON object: ") + seedFile.string());
        return true;
    }
    auto failed = [&](const std::string& why) { return SeedFailed("title data", why, error); };
    std::string why;
    if (!sqlite::Exec(db_, "BEGIN", why)) return failed(why);
    // OR IGNORE keeps a stored value when its key already exists. If the file says "a" and
    // SetTitleData later stored "b", the next Open leaves "b". Editing the seed therefore changes
    // nothing for keys that are already in the database.
    Statement st(db_, "INSERT OR IGNORE INTO title_data(key, value) VALUES(?, ?)");
    for (auto& [key, value] : json.items()) {
        // Title values are text; structured ones (the kill switch) are stored as their JSON.
        st.Bind(1, key).Bind(2, value.is_string() ? value.get<std::string>()
                                                  : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        // One prepared statement serves all keys, so it must be reset after each run before new
        // values can be bound.
        if (!st.Run()) return failed(st.error());
        st.Reset();
    }
    if (!sqlite::Exec(db_, "COMMIT", why)) return failed(why);
    return true;
}

// Holds one fault per call: setting another for the same call replaces the first.
void EmbeddedBackend::SetFault(Call call, Fault fault) { faults_[call] = std::move(fault); }
void EmbeddedBackend::ClearFaults() { faults_.clear(); }
// Searches instead of indexing, because indexing would insert an entry and is not possible in a
// const method. A call without an entry counts as 0.
int EmbeddedBackend::CallCount(Call call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

// Unlike the seeding, this overwrites an existing value.
bool EmbeddedBackend::SetTitleData(const std::string& key, const std::string& value) {
    Statement st(db_, "INSERT OR REPLACE INTO title_data(key, value) VALUES(?, ?)");
    if (st.Bind(1, key).Bind(2, value).Run()) return true;
    StoreError(st);
    return false;
}

// Removing a key that is not stored also succeeds. A key still present in the seed file is added
// again by the next Open.
bool EmbeddedBackend::RemoveTitleData(const std::string& key) {
    Statement st(db_, "DELETE FROM title_data WHERE key = ?");
    if (st.Bind(1, key).Run()) return true;
    StoreError(st);
    return false;
}

std::vector<RecoveryMail> EmbeddedBackend::RecoveryMails() const {
    std::vector<RecoveryMail> out;
    // The ids only grow, so this order is the order in which the mails were requested.
    Statement st(db_, "SELECT email, template_id FROM recovery_mail ORDER BY id");
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1)});
    if (rc != SQLITE_DONE) StoreError(st);
    return out;
}

std::string EmbeddedBackend::SignedInPlayerId() const { return signedIn_; }

// Runs a query that takes one text parameter and has the player id as its first column. No match
// is still Ok, with player empty, so callers must test both the outcome and the string. Clearing
// it first lets a caller reuse one variable for several lookups, as DoAddUsernamePassword does
// with owner.
EmbeddedBackend::Outcome EmbeddedBackend::FindPlayer(const char* sql, const std::string& value, std::string& player) {
    player.clear();
    Statement st(db_, sql);
    const int rc = st.Bind(1, value).Step();
    if (rc == SQLITE_ROW) player = st.Text(0);
    else if (rc != SQLITE_DONE) return Outcome::Failed(st);
    return Outcome::Ok();
}

// Draws a random 16-digit id and lets the primary key detect a clash, up to four times. An empty
// deviceId creates an account without a device, as the Facebook login needs.
EmbeddedBackend::Outcome EmbeddedBackend::CreatePlayer(const std::string& deviceId, std::string& player) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string id = RandomHex(8);
        if (id.empty()) break;
        Statement st(db_, "INSERT INTO accounts(player_id, device_id) VALUES(?, ?)");
        st.Bind(1, id);
        // SQLite lets a UNIQUE column hold many nulls but only one empty string, so binding ""
        // would make the second account without a device fail.
        if (!deviceId.empty()) st.Bind(2, deviceId); // unbound: null, an account without a device
        // The code may be an extended one, whose low byte is the basic code: a primary key clash
        // is 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT. Comparing the full value would miss
        // the clash and end the loop.
        const int rc = st.Step();
        if (rc == SQLITE_DONE) {
            player = id;
            return Outcome::Ok();
        }
        // A player id already taken is drawn again; any other failure is the store's.
        if ((rc & 0xff) != SQLITE_CONSTRAINT) return Outcome::Failed(st);
    }
    return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not create the account");
}

// Common end of the three logins. It records the ticket in sessions_, where ValidSession looks it
// up, and makes this player the one that calls without a context act for. Earlier tickets are not
// removed here, but signedIn_ holds only the latest login.
void EmbeddedBackend::StartSession(const std::string& playerId, bool created, LoginResult& out) {
    auto context = std::make_shared<AuthenticationContext>();
    context->PlayerId = playerId;
    context->SessionTicket = RandomHex(24);
    sessions_[context->SessionTicket] = playerId;
    signedIn_ = playerId;
    out.PlayerId = playerId;
    out.NewlyCreated = created;
    out.Context = context;
    // The entity id is the first 16 of the hash's 64 digits. Being derived from the player id, it
    // is the same at every login and needs no column of its own.
    out.Entity = {Identity("entity:" + playerId).substr(0, 16), "title_player_account"};
}

// The ticket must be known and must belong to the player named in the context, so a context whose
// PlayerId was changed is refused. A null context is simply not valid.
bool EmbeddedBackend::ValidSession(const std::shared_ptr<const AuthenticationContext>& context) const {
    if (!context) return false;
    auto it = sessions_.find(context->SessionTicket);
    return it != sessions_.end() && it->second == context->PlayerId;
}

EmbeddedBackend::Outcome EmbeddedBackend::DoDeviceLogin(const DeviceLoginRequest& request, LoginResult& out) {
    // CreatePlayer takes an empty id to mean "no device", so it must be stopped here; otherwise
    // each such login would make an account that no later one could find.
    if (request.DeviceId.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Device id is required");
    std::string player;
    if (Outcome o = FindPlayer("SELECT player_id FROM accounts WHERE device_id = ?", request.DeviceId, player); !o.ok)
        return o;
    bool created = false;
    if (player.empty()) {
        if (!request.CreateAccount) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
        if (Outcome o = CreatePlayer(request.DeviceId, player); !o.ok) return o;
        created = true;
    }
    StartSession(player, created, out);
    return Outcome::Ok();
}

// Checks the password by hashing it with the stored salt and iteration count and comparing the
// results. The email and the three password columns are written by one UPDATE in
// DoAddUsernamePassword, so a row found by email has them all.
EmbeddedBackend::Outcome EmbeddedBackend::DoEmailLogin(const EmailLoginRequest& request, LoginResult& out) {
    if (request.Email.empty())
        return Outcome::Fail(ErrorCode::InvalidEmailOrPassword, "Invalid email address or password");
    Statement st(db_, "SELECT player_id, pw_salt, pw_hash, pw_iterations FROM accounts WHERE email = ?");
    const int rc = st.Bind(1, request.Email).Step();
    // An unknown address gets the same code and text as a wrong password, so the answer does not
    // tell which of the two it was.
    if (rc == SQLITE_DONE) return Outcome::Fail(ErrorCode::InvalidEmailOrPassword, "Invalid email address or password");
    if (rc != SQLITE_ROW) return Outcome::Failed(st);
    const std::string player = st.Text(0);
    // Read from the file: checked before it decides how long the hashing takes.
    const long long iterations = st.Int64(3);
    if (!PasswordHash::IterationsInRange(iterations)) {
        engine::Debug::LogError(kLogPrefix + std::string("account ") + player + ": the stored password hash is refused (" +
                                PasswordHash::RangeError(iterations) + ")");
        return Outcome::Fail(ErrorCode::ServiceUnavailable, "The stored password of this account cannot be checked");
    }
    // Uses the count stored with the account, not kIterations. Passwords hashed under another
    // count still match after that constant changes, as long as the range check accepts the stored
    // one.
    const auto hash = PasswordHash::Derive(request.Password, st.Blob(1), static_cast<int>(iterations));
    if (hash.empty()) return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not check the password");
    if (!PasswordHash::Same(st.Blob(2), hash))
        return Outcome::Fail(ErrorCode::InvalidEmailOrPassword, "Invalid email address or password");
    StartSession(player, false, out);
    return Outcome::Ok();
}

EmbeddedBackend::Outcome EmbeddedBackend::DoAddUsernamePassword(const AddUsernamePasswordRequest& request,
                                                               AddUsernamePasswordResult& out) {
    // Identifies the player by the context passed in, not by signedIn_, so the credentials go to
    // the account the caller logged in with.
    if (!ValidSession(request.Context)) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    // The length is counted in bytes: "abcde" is refused and "abcdef" passes.
    if (request.Email.empty() || request.Password.size() < 6 || request.Username.empty())
        return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
    const std::string& player = request.Context->PlayerId;
    std::string owner;
    if (Outcome o = FindPlayer("SELECT player_id FROM accounts WHERE email = ?", request.Email, owner); !o.ok) return o;
    // An address the player already owns is accepted, so the same call can be repeated to change
    // the password or the username.
    if (!owner.empty() && owner != player)
        return Outcome::Fail(ErrorCode::EmailAddressNotAvailable, "Email address not available");
    // The column is UNIQUE, so the UPDATE would refuse a taken name anyway, but only as a general
    // storage failure. Looking first gives the caller the specific error code.
    if (Outcome o = FindPlayer("SELECT player_id FROM accounts WHERE username = ?", request.Username, owner); !o.ok)
        return o;
    if (!owner.empty() && owner != player)
        return Outcome::Fail(ErrorCode::UsernameNotAvailable, "Username not available");
    const auto salt = PasswordHash::NewSalt();
    // A failed salt is empty and is passed on as the hash, so the one test below catches both
    // failures before anything is stored.
    const auto hash = salt.empty() ? salt : PasswordHash::Derive(request.Password, salt, PasswordHash::kIterations);
    if (hash.empty()) return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not store the password");
    Statement st(db_, "UPDATE accounts SET email = ?, username = ?, pw_salt = ?, pw_hash = ?, pw_iterations = ? "
                      "WHERE player_id = ?");
    st.Bind(1, request.Email).Bind(2, request.Username).BindBlob(3, salt).BindBlob(4, hash);
    st.Bind(5, PasswordHash::kIterations).Bind(6, player);
    if (!st.Run()) return Outcome::Failed(st);
    out.Username = request.Username;
    return Outcome::Ok();
}

// Ties an outside identity to the signed-in player. The key is (provider, identity), so an
// identity belongs to one player at most, while a player may have several identities.
EmbeddedBackend::Outcome EmbeddedBackend::DoLink(const std::string& provider, const std::string& identity,
                                                bool forceLink) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    if (identity.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
    Statement find(db_, "SELECT player_id FROM social_links WHERE provider = ? AND identity = ?");
    const int rc = find.Bind(1, provider).Bind(2, identity).Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Outcome::Failed(find);
    // Linking again to the same player is allowed and changes nothing. If the identity belongs to
    // another player, forceLink moves it: the REPLACE below swaps the row, and the former owner
    // loses the link.
    if (rc == SQLITE_ROW && find.Text(0) != signedIn_ && !forceLink)
        return Outcome::Fail(ErrorCode::LinkedAccountAlreadyClaimed, "Linked account already claimed");
    Statement st(db_, "INSERT OR REPLACE INTO social_links(provider, identity, player_id) VALUES(?, ?, ?)");
    if (!st.Bind(1, provider).Bind(2, identity).Bind(3, signedIn_).Run()) return Outcome::Failed(st);
    return Outcome::Ok();
}

// The token itself is not stored, only its hash. The lookup and the insert must use the same
// provider text and the same hash, or a linked player would not be found again.
EmbeddedBackend::Outcome EmbeddedBackend::DoFacebookLogin(const FacebookLoginRequest& request, LoginResult& out) {
    if (request.AccessToken.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Access token is required");
    const std::string identity = Identity(request.AccessToken);
    if (identity.empty()) return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not read the access token");
    std::string player;
    if (Outcome o = FindPlayer("SELECT player_id FROM social_links WHERE provider = 'facebook' AND identity = ?",
                               identity, player);
        !o.ok)
        return o;
    bool created = false;
    if (player.empty()) {
        if (!request.CreateAccount) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
        // The new account has no device id, so the row written next to social_links is what leads
        // back to it.
        if (Outcome o = CreatePlayer("", player); !o.ok) return o;
        Statement link(db_, "INSERT INTO social_links(provider, identity, player_id) VALUES('facebook', ?, ?)");
        if (!link.Bind(1, identity).Bind(2, player).Run()) return Outcome::Failed(link);
        created = true;
    }
    StartSession(player, created, out);
    return Outcome::Ok();
}

void EmbeddedBackend::LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                                        ErrorCallback onError) {
    // The request is copied into the lambda, so the work does not depend on the caller's object
    // still existing when it runs. The other calls below follow the same pattern.
    Answer<LoginResult>(
        Call::LoginWithDeviceId, [this, request](LoginResult& r) { return DoDeviceLogin(request, r); },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LoginWithEmail(const EmailLoginRequest& request, ResultCallback<LoginResult> onResult,
                                     ErrorCallback onError) {
    Answer<LoginResult>(
        Call::LoginWithEmail, [this, request](LoginResult& r) { return DoEmailLogin(request, r); },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::AddUsernamePassword(const AddUsernamePasswordRequest& request,
                                          ResultCallback<AddUsernamePasswordResult> onResult, ErrorCallback onError) {
    Answer<AddUsernamePasswordResult>(
        Call::AddUsernamePassword,
        [this, request](AddUsernamePasswordResult& r) { return DoAddUsernamePassword(request, r); },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::SendAccountRecoveryEmail(const RecoveryEmailRequest& request, ResultCallback<Empty> onResult,
                                               ErrorCallback onError) {
    // Needs no signed-in player, since it is meant for someone who cannot log in. The mail is only
    // recorded as a row, which RecoveryMails reads back.
    Answer<Empty>(
        Call::SendAccountRecoveryEmail,
        [this, request](Empty&) {
            std::string player;
            if (Outcome o = FindPlayer("SELECT player_id FROM accounts WHERE email = ?", request.Email, player); !o.ok)
                return o;
            if (player.empty()) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
            Statement st(db_, "INSERT INTO recovery_mail(email, template_id) VALUES(?, ?)");
            st.Bind(1, request.Email).Bind(2, request.EmailTemplateId);
            return st.Run() ? Outcome::Ok() : Outcome::Failed(st);
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LinkGoogleAccount(const LinkGoogleRequest& request, ResultCallback<Empty> onResult,
                                        ErrorCallback onError) {
    Answer<Empty>(
        Call::LinkGoogleAccount,
        [this, request](Empty&) {
            // An empty code is passed on as empty. Hashing yields 64 digits for any input, so a
            // hashed empty code would get past DoLink's check and be linked as if it were real.
            return DoLink("google", request.ServerAuthCode.empty() ? "" : Identity(request.ServerAuthCode),
                          request.ForceLink);
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LinkGameCenterAccount(const LinkGameCenterRequest& request, ResultCallback<Empty> onResult,
                                            ErrorCallback onError) {
    // The id is stored as given, without hashing, unlike the Google code. DoLink refuses an empty
    // one.
    Answer<Empty>(
        Call::LinkGameCenterAccount,
        [this, request](Empty&) { return DoLink("gamecenter", request.GameCenterId, request.ForceLink); },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LoginWithFacebook(const FacebookLoginRequest& request, ResultCallback<LoginResult> onResult,
                                        ErrorCallback onError) {
    Answer<LoginResult>(
        Call::LoginWithFacebook, [this, request](LoginResult& r) { return DoFacebookLogin(request, r); },
        std::move(onResult), std::move(onError));
}

namespace {
// Whether a key is asked for: every key when no list is given.
bool Wanted(const std::optional<std::vector<std::string>>& keys, const std::string& key) {
    // No list and an empty list differ: without a list every key matches, with an empty one none
    // does.
    return !keys || std::find(keys->begin(), keys->end(), key) != keys->end();
}
} // namespace

void EmbeddedBackend::GetUserData(const GetUserDataRequest& request, ResultCallback<GetUserDataResult> onResult,
                                  ErrorCallback onError) {
    Answer<GetUserDataResult>(
        Call::GetUserData,
        [this, request](GetUserDataResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            // An empty PlayerId means the signed-in player. Another player's id is accepted as
            // well, as long as someone is signed in.
            const std::string player = request.PlayerId.empty() ? signedIn_ : request.PlayerId;
            std::string found;
            // This lookup tells an unknown player from one who has no data yet. Both would give
            // zero rows in the query below, but only the first is an error.
            if (Outcome o = FindPlayer("SELECT player_id FROM accounts WHERE player_id = ?", player, found); !o.ok)
                return o;
            if (found.empty()) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
            Statement st(db_, "SELECT key, value FROM user_data WHERE player_id = ?");
            st.Bind(1, player);
            int rc;
            while ((rc = st.Step()) == SQLITE_ROW) {
                std::string key = st.Text(0);
                if (Wanted(request.Keys, key)) r.Data[key] = st.Text(1);
            }
            return rc == SQLITE_DONE ? Outcome::Ok() : Outcome::Failed(st);
        },
        std::move(onResult), std::move(onError));
}

// Stores the given keys for the signed-in player, all of them or none. Keys that are not in the
// request keep their values.
void EmbeddedBackend::UpdateUserData(const UpdateUserDataRequest& request,
                                     ResultCallback<UpdateUserDataResult> onResult, ErrorCallback onError) {
    Answer<UpdateUserDataResult>(
        Call::UpdateUserData,
        [this, request](UpdateUserDataResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            std::string error;
            auto failed = [this](const std::string& why) { return AbortWrite(why); };
            if (!sqlite::Exec(db_, "BEGIN", error)) return failed(error);
            // A new key starts at version 1, and each later write adds 1, even if the value is the
            // same. The numbered parameters let ?3 serve both the insert and the update.
            Statement st(db_, "INSERT INTO user_data(player_id, key, value, version) VALUES(?1, ?2, ?3, 1) "
                              "ON CONFLICT(player_id, key) DO UPDATE SET value = ?3, version = version + 1");
            for (const auto& [key, value] : request.Data) {
                if (!st.Bind(1, signedIn_).Bind(2, key).Bind(3, value).Run()) return failed(st.error());
                st.Reset();
            }
            if (!sqlite::Exec(db_, "COMMIT", error)) return failed(error);
            // The reported version is the sum over all the player's keys: with one key at 3 and
            // another at 1 it is 4, and writing both again makes it 6. SUM over no rows is null,
            // which COALESCE turns into 0 for a player without data.
            Statement v(db_, "SELECT COALESCE(SUM(version), 0) FROM user_data WHERE player_id = ?");
            if (v.Bind(1, signedIn_).Step() != SQLITE_ROW) return Outcome::Failed(v);
            // The sum has 64 bits and the result field takes an int, so anything above the int
            // maximum is reported as that maximum instead of wrapping round.
            r.DataVersion = static_cast<int>(std::min<long long>(v.Int64(0), std::numeric_limits<int>::max()));
            return Outcome::Ok();
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::GetTitleData(const GetTitleDataRequest& request, ResultCallback<GetTitleDataResult> onResult,
                                   ErrorCallback onError) {
    Answer<GetTitleDataResult>(
        Call::GetTitleData,
        [this, request](GetTitleDataResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            // Rows are collected apart and moved into the result only after the read has finished,
            // so a read that fails halfway leaves the result empty.
            std::map<std::string, std::string> data;
            Statement st(db_, "SELECT key, value FROM title_data");
            int rc;
            while ((rc = st.Step()) == SQLITE_ROW) {
                std::string key = st.Text(0);
                if (Wanted(request.Keys, key)) data[key] = st.Text(1);
            }
            if (rc != SQLITE_DONE) return Outcome::Failed(st);
            r.Data = std::move(data);
            return Outcome::Ok();
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::WriteTelemetryEvents(const WriteEventsRequest& request,
                                           ResultCallback<WriteEventsResult> onResult, ErrorCallback onError) {
    Answer<WriteEventsResult>(
        Call::WriteTelemetryEvents,
        [this, request](WriteEventsResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            // The whole batch is checked before the transaction begins, so one event without a
            // name, namespace or entity id refuses all of them and nothing is written.
            for (const TelemetryEvent& e : request.Events)
                if (e.Name.empty() || e.EventNamespace.empty() || e.Entity.Id.empty())
                    return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
            std::string error;
            auto failed = [this](const std::string& why) { return AbortWrite(why); };
            if (!sqlite::Exec(db_, "BEGIN", error)) return failed(error);
            Statement st(db_, "INSERT INTO telemetry(player_id, entity_id, entity_type, namespace, name, payload) "
                              "VALUES(?, ?, ?, ?, ?, ?)");
            for (const TelemetryEvent& e : request.Events) {
                nlohmann::ordered_json payload = nlohmann::ordered_json::object();
                // Each payload value is a variant, and visit stores whichever type it holds as the
                // matching JSON type. The key is captured under a new name because C++17 does not
                // let a lambda capture a structured binding directly.
                for (const auto& [key, value] : e.Payload)
                    std::visit([&, &k = key](const auto& v) { payload[k] = v; }, value);
                st.Bind(1, signedIn_).Bind(2, e.Entity.Id).Bind(3, e.Entity.Type).Bind(4, e.EventNamespace);
                st.Bind(5, e.Name).Bind(6, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                if (!st.Run()) return failed(st.error());
                // The table's id is its rowid, so this is the id of the row just written. It must
                // be read before the next insert, and it puts the ids in the order of the
                // request's events.
                r.AssignedEventIds.push_back(std::to_string(sqlite3_last_insert_rowid(db_)));
                st.Reset();
            }
            if (!sqlite::Exec(db_, "COMMIT", error)) return failed(error);
            return Outcome::Ok();
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::AndroidDevicePushNotificationRegistration(const PushRegistrationRequest& request,
                                                                ResultCallback<Empty> onResult, ErrorCallback onError) {
    Answer<Empty>(
        Call::AndroidDevicePushNotificationRegistration,
        [this, request](Empty&) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            if (request.DeviceToken.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Device token is required");
            // The player id is the primary key, so each player has one registration and a new
            // token replaces the previous one.
            Statement st(db_, "INSERT OR REPLACE INTO push_registrations(player_id, device_token, confirm, "
                              "confirmation_message) VALUES(?, ?, ?, ?)");
            st.Bind(1, signedIn_).Bind(2, request.DeviceToken).Bind(3, request.SendPushNotificationConfirmation ? 1 : 0);
            st.Bind(4, request.ConfirmationMessage);
            return st.Run() ? Outcome::Ok() : Outcome::Fail(ErrorCode::ServiceUnavailable, sqlite3_errmsg(db_));
        },
        std::move(onResult), std::move(onError));
}

std::vector<StoredTelemetry> EmbeddedBackend::Telemetry() const {
    std::vector<StoredTelemetry> out;
    // Sorted by id, which is the order of writing. The selected columns must stay in the order in
    // which the braces below use them.
    Statement st(db_, "SELECT entity_id, entity_type, namespace, name, payload FROM telemetry ORDER BY id");
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return out;
}

std::vector<PushRegistration> EmbeddedBackend::PushRegistrations() const {
    std::vector<PushRegistration> out;
    // The values are passed on by position, so the order of this SELECT matters: the message comes
    // before the flag here, although the table has them the other way round.
    Statement st(db_, "SELECT player_id, device_token, confirmation_message, confirm FROM push_registrations "
                      "ORDER BY player_id");
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Text(2), st.Int64(3) != 0});
    return out;
}

} // namespace platform::backend
