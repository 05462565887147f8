#include "platform/backend/EmbeddedBackend.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/crypto.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "engine/Debug.h"
#include "platform/backend/AnswerQueue.h"

namespace platform::backend {
namespace fs = std::filesystem;

namespace {

constexpr int kPasswordIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int i, const std::vector<unsigned char>& v) {
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int v) {
        sqlite3_bind_int(stmt_, i, v);
        return *this;
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    std::string Text(int col) const {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::vector<unsigned char> Blob(int col) const {
        auto p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<unsigned char>();
    }
    int Int(int col) const { return sqlite3_column_int(stmt_, col); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1) return {};
    return Hex(buf.data(), bytes);
}

// What a provider handed over becomes a stable identity that says nothing of the token.
std::string Identity(const std::string& token) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(token.data(), token.size(), md, &n, EVP_sha256(), nullptr);
    return Hex(md, n);
}

std::vector<unsigned char> HashPassword(const std::string& password, const std::vector<unsigned char>& salt,
                                        int iterations) {
    std::vector<unsigned char> out(kHashBytes);
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      iterations, EVP_sha256(), static_cast<int>(out.size()), out.data());
    return out;
}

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

BackendError Err(ErrorCode code, std::string message) { return {std::move(message), code, ""}; }

} // namespace

std::string BackendError::GenerateErrorReport() const {
    std::string report = "error " + std::to_string(static_cast<int>(Error)) + ": " + ErrorMessage;
    if (!ErrorDetails.empty()) report += " (" + ErrorDetails + ")";
    return report;
}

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
    }
    return "?";
}

namespace {
std::shared_ptr<IBackendClient>& ClientSlot() {
    static std::shared_ptr<IBackendClient> client;
    return client;
}
} // namespace

std::shared_ptr<IBackendClient> Client() { return ClientSlot(); }
void SetClient(std::shared_ptr<IBackendClient> client) { ClientSlot() = std::move(client); }

// The result of doing a call's work: an error, or success with the result filled in.
struct EmbeddedBackend::Outcome {
    bool ok = true;
    BackendError error;
    static Outcome Ok() { return {}; }
    static Outcome Fail(ErrorCode code, std::string message) { return {false, Err(code, std::move(message))}; }
};

std::shared_ptr<EmbeddedBackend> EmbeddedBackend::Open(const fs::path& dataDir, const fs::path& seedDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    fs::path file = dataDir / kFileName;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        engine::Debug::LogError("EmbeddedBackend : cannot open " + file.string() + ": " +
                                (db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return nullptr;
    }
    char* err = nullptr;
    // WAL with NORMAL sync: a commit is in the file when it returns (a killed process keeps
    // it) without waiting on the disk in the frame that answers.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, &err) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, &err) != SQLITE_OK) {
        engine::Debug::LogError("EmbeddedBackend : cannot prepare " + file.string() + ": " + (err ? err : "?"));
        sqlite3_free(err);
        sqlite3_close(db);
        return nullptr;
    }
    std::shared_ptr<EmbeddedBackend> backend(new EmbeddedBackend(db, file));
    fs::path seed = seedDir / kTitleDataSeed;
    if (fs::exists(seed)) backend->SeedTitleData(seed);
    return backend;
}

EmbeddedBackend::EmbeddedBackend(sqlite3* db, fs::path file) : db_(db), file_(std::move(file)) {}

EmbeddedBackend::~EmbeddedBackend() { sqlite3_close(db_); }

bool EmbeddedBackend::SeedTitleData(const fs::path& seedFile) {
    std::ifstream in(seedFile);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        engine::Debug::LogError("EmbeddedBackend : title data seed is not a JSON object: " + seedFile.string());
        return false;
    }
    Statement st(db_, "INSERT OR IGNORE INTO title_data(key, value) VALUES(?, ?)");
    for (auto& [key, value] : json.items()) {
        // Title values are text; structured ones (the kill switch) are stored as their JSON.
        st.Bind(1, key).Bind(2, value.is_string() ? value.get<std::string>() : value.dump());
        st.Run();
        st.Reset();
    }
    return true;
}

template <class R>
void EmbeddedBackend::Answer(Call call, std::function<Outcome(R&)> work, ResultCallback<R> onResult,
                             ErrorCallback onError) {
    ++counts_[call];
    Fault fault;
    if (auto it = faults_.find(call); it != faults_.end()) fault = it->second;
    if (fault.mode == Fault::Mode::NeverAnswer) return;
    std::weak_ptr<EmbeddedBackend> self = weak_from_this();
    AnswerQueue::Get().Post([self, fault, work = std::move(work), onResult = std::move(onResult),
                             onError = std::move(onError)] {
        auto backend = self.lock();
        if (!backend) return;
        if (fault.mode == Fault::Mode::Fail) {
            if (onError) onError(BackendError{fault.message, fault.code, fault.details});
            return;
        }
        R result{};
        Outcome outcome = work(result);
        if (outcome.ok) {
            if (onResult) onResult(result);
        } else if (onError) {
            onError(outcome.error);
        }
    });
}

void EmbeddedBackend::SetFault(Call call, Fault fault) { faults_[call] = std::move(fault); }
void EmbeddedBackend::ClearFaults() { faults_.clear(); }
int EmbeddedBackend::CallCount(Call call) const {
    auto it = counts_.find(call);
    return it == counts_.end() ? 0 : it->second;
}

void EmbeddedBackend::SetTitleData(const std::string& key, const std::string& value) {
    Statement(db_, "INSERT OR REPLACE INTO title_data(key, value) VALUES(?, ?)").Bind(1, key).Bind(2, value).Run();
}

void EmbeddedBackend::RemoveTitleData(const std::string& key) {
    Statement(db_, "DELETE FROM title_data WHERE key = ?").Bind(1, key).Run();
}

std::vector<RecoveryMail> EmbeddedBackend::RecoveryMails() const {
    std::vector<RecoveryMail> out;
    Statement st(db_, "SELECT email, template_id FROM recovery_mail ORDER BY id");
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1)});
    return out;
}

std::string EmbeddedBackend::SignedInPlayerId() const { return signedIn_; }

std::string EmbeddedBackend::FindPlayer(const char* sql, const std::string& value) {
    Statement st(db_, sql);
    st.Bind(1, value);
    return st.Step() == SQLITE_ROW ? st.Text(0) : std::string();
}

std::string EmbeddedBackend::CreatePlayer(const std::string& deviceId) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string id = RandomHex(8);
        if (id.empty()) return {};
        Statement st(db_, "INSERT INTO accounts(player_id, device_id) VALUES(?, ?)");
        st.Bind(1, id);
        if (!deviceId.empty()) st.Bind(2, deviceId); // unbound: null, an account without a device
        if (st.Run()) return id;
    }
    return {};
}

void EmbeddedBackend::StartSession(const std::string& playerId, bool created, LoginResult& out) {
    auto context = std::make_shared<AuthenticationContext>();
    context->PlayerId = playerId;
    context->SessionTicket = RandomHex(24);
    sessions_[context->SessionTicket] = playerId;
    signedIn_ = playerId;
    out.PlayerId = playerId;
    out.NewlyCreated = created;
    out.Context = context;
    out.Entity = {Identity("entity:" + playerId).substr(0, 16), "title_player_account"};
}

bool EmbeddedBackend::ValidSession(const std::shared_ptr<const AuthenticationContext>& context) const {
    if (!context) return false;
    auto it = sessions_.find(context->SessionTicket);
    return it != sessions_.end() && it->second == context->PlayerId;
}

EmbeddedBackend::Outcome EmbeddedBackend::DoDeviceLogin(const DeviceLoginRequest& request, LoginResult& out) {
    if (request.DeviceId.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Device id is required");
    std::string player = FindPlayer("SELECT player_id FROM accounts WHERE device_id = ?", request.DeviceId);
    bool created = false;
    if (player.empty()) {
        if (!request.CreateAccount) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
        player = CreatePlayer(request.DeviceId);
        if (player.empty()) return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not create the account");
        created = true;
    }
    StartSession(player, created, out);
    return Outcome::Ok();
}

EmbeddedBackend::Outcome EmbeddedBackend::DoEmailLogin(const EmailLoginRequest& request, LoginResult& out) {
    Statement st(db_, "SELECT player_id, pw_salt, pw_hash, pw_iterations FROM accounts WHERE email = ?");
    st.Bind(1, request.Email);
    if (request.Email.empty() || st.Step() != SQLITE_ROW)
        return Outcome::Fail(ErrorCode::InvalidEmailOrPassword, "Invalid email address or password");
    std::string player = st.Text(0);
    auto salt = st.Blob(1);
    auto stored = st.Blob(2);
    auto hash = HashPassword(request.Password, salt, st.Int(3));
    if (stored.size() != hash.size() || CRYPTO_memcmp(stored.data(), hash.data(), hash.size()) != 0)
        return Outcome::Fail(ErrorCode::InvalidEmailOrPassword, "Invalid email address or password");
    StartSession(player, false, out);
    return Outcome::Ok();
}

EmbeddedBackend::Outcome EmbeddedBackend::DoAddUsernamePassword(const AddUsernamePasswordRequest& request,
                                                               AddUsernamePasswordResult& out) {
    if (!ValidSession(request.Context)) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    if (request.Email.empty() || request.Password.size() < 6 || request.Username.empty())
        return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
    const std::string& player = request.Context->PlayerId;
    std::string owner = FindPlayer("SELECT player_id FROM accounts WHERE email = ?", request.Email);
    if (!owner.empty() && owner != player)
        return Outcome::Fail(ErrorCode::EmailAddressNotAvailable, "Email address not available");
    owner = FindPlayer("SELECT player_id FROM accounts WHERE username = ?", request.Username);
    if (!owner.empty() && owner != player)
        return Outcome::Fail(ErrorCode::UsernameNotAvailable, "Username not available");
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not store the password");
    auto hash = HashPassword(request.Password, salt, kPasswordIterations);
    Statement st(db_, "UPDATE accounts SET email = ?, username = ?, pw_salt = ?, pw_hash = ?, pw_iterations = ? "
                      "WHERE player_id = ?");
    st.Bind(1, request.Email).Bind(2, request.Username).BindBlob(3, salt).BindBlob(4, hash);
    st.Bind(5, kPasswordIterations).Bind(6, player);
    if (!st.Run()) return Outcome::Fail(ErrorCode::ServiceUnavailable, sqlite3_errmsg(db_));
    out.Username = request.Username;
    return Outcome::Ok();
}

EmbeddedBackend::Outcome EmbeddedBackend::DoLink(const std::string& provider, const std::string& identity,
                                                bool forceLink) {
    if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
    if (identity.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
    Statement find(db_, "SELECT player_id FROM social_links WHERE provider = ? AND identity = ?");
    find.Bind(1, provider).Bind(2, identity);
    if (find.Step() == SQLITE_ROW && find.Text(0) != signedIn_ && !forceLink)
        return Outcome::Fail(ErrorCode::LinkedAccountAlreadyClaimed, "Linked account already claimed");
    Statement st(db_, "INSERT OR REPLACE INTO social_links(provider, identity, player_id) VALUES(?, ?, ?)");
    st.Bind(1, provider).Bind(2, identity).Bind(3, signedIn_);
    if (!st.Run()) return Outcome::Fail(ErrorCode::ServiceUnavailable, sqlite3_errmsg(db_));
    return Outcome::Ok();
}

EmbeddedBackend::Outcome EmbeddedBackend::DoFacebookLogin(const FacebookLoginRequest& request, LoginResult& out) {
    if (request.AccessToken.empty()) return Outcome::Fail(ErrorCode::InvalidParams, "Access token is required");
    std::string identity = Identity(request.AccessToken);
    Statement find(db_, "SELECT player_id FROM social_links WHERE provider = 'facebook' AND identity = ?");
    find.Bind(1, identity);
    std::string player = find.Step() == SQLITE_ROW ? find.Text(0) : std::string();
    bool created = false;
    if (player.empty()) {
        if (!request.CreateAccount) return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
        player = CreatePlayer("");
        if (player.empty()) return Outcome::Fail(ErrorCode::ServiceUnavailable, "Could not create the account");
        Statement link(db_, "INSERT INTO social_links(provider, identity, player_id) VALUES('facebook', ?, ?)");
        link.Bind(1, identity).Bind(2, player).Run();
        created = true;
    }
    StartSession(player, created, out);
    return Outcome::Ok();
}

void EmbeddedBackend::LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                                        ErrorCallback onError) {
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
    Answer<Empty>(
        Call::SendAccountRecoveryEmail,
        [this, request](Empty&) {
            if (FindPlayer("SELECT player_id FROM accounts WHERE email = ?", request.Email).empty())
                return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
            Statement st(db_, "INSERT INTO recovery_mail(email, template_id) VALUES(?, ?)");
            st.Bind(1, request.Email).Bind(2, request.EmailTemplateId);
            return st.Run() ? Outcome::Ok() : Outcome::Fail(ErrorCode::ServiceUnavailable, sqlite3_errmsg(db_));
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LinkGoogleAccount(const LinkGoogleRequest& request, ResultCallback<Empty> onResult,
                                        ErrorCallback onError) {
    Answer<Empty>(
        Call::LinkGoogleAccount,
        [this, request](Empty&) {
            return DoLink("google", request.ServerAuthCode.empty() ? "" : Identity(request.ServerAuthCode),
                          request.ForceLink);
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::LinkGameCenterAccount(const LinkGameCenterRequest& request, ResultCallback<Empty> onResult,
                                            ErrorCallback onError) {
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

void EmbeddedBackend::GetUserData(const GetUserDataRequest& request, ResultCallback<GetUserDataResult> onResult,
                                  ErrorCallback onError) {
    Answer<GetUserDataResult>(
        Call::GetUserData,
        [this, request](GetUserDataResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            std::string player = request.PlayerId.empty() ? signedIn_ : request.PlayerId;
            if (FindPlayer("SELECT player_id FROM accounts WHERE player_id = ?", player).empty())
                return Outcome::Fail(ErrorCode::AccountNotFound, "User not found");
            Statement st(db_, "SELECT key, value FROM user_data WHERE player_id = ?");
            st.Bind(1, player);
            while (st.Step() == SQLITE_ROW) {
                std::string key = st.Text(0);
                bool wanted = !request.Keys;
                if (request.Keys)
                    for (const auto& k : *request.Keys) wanted = wanted || k == key;
                if (wanted) r.Data[key] = st.Text(1);
            }
            return Outcome::Ok();
        },
        std::move(onResult), std::move(onError));
}

void EmbeddedBackend::UpdateUserData(const UpdateUserDataRequest& request,
                                     ResultCallback<UpdateUserDataResult> onResult, ErrorCallback onError) {
    Answer<UpdateUserDataResult>(
        Call::UpdateUserData,
        [this, request](UpdateUserDataResult& r) {
            if (signedIn_.empty()) return Outcome::Fail(ErrorCode::NotAuthenticated, "Not signed in");
            sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
            Statement st(db_, "INSERT INTO user_data(player_id, key, value, version) VALUES(?1, ?2, ?3, 1) "
                              "ON CONFLICT(player_id, key) DO UPDATE SET value = ?3, version = version + 1");
            for (const auto& [key, value] : request.Data) {
                st.Bind(1, signedIn_).Bind(2, key).Bind(3, value);
                if (!st.Run()) {
                    std::string why = sqlite3_errmsg(db_);
                    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                    return Outcome::Fail(ErrorCode::ServiceUnavailable, why);
                }
                st.Reset();
            }
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            Statement v(db_, "SELECT COALESCE(SUM(version), 0) FROM user_data WHERE player_id = ?");
            v.Bind(1, signedIn_);
            if (v.Step() == SQLITE_ROW) r.DataVersion = v.Int(0);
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
            std::map<std::string, std::string> data;
            Statement st(db_, "SELECT key, value FROM title_data");
            while (st.Step() == SQLITE_ROW) {
                std::string key = st.Text(0);
                bool wanted = !request.Keys;
                if (request.Keys)
                    for (const auto& k : *request.Keys) wanted = wanted || k == key;
                if (wanted) data[key] = st.Text(1);
            }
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
            for (const TelemetryEvent& e : request.Events)
                if (e.Name.empty() || e.EventNamespace.empty() || e.Entity.Id.empty())
                    return Outcome::Fail(ErrorCode::InvalidParams, "Invalid input parameters");
            if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
                return Outcome::Fail(ErrorCode::ServiceUnavailable, sqlite3_errmsg(db_));
            Statement st(db_, "INSERT INTO telemetry(player_id, entity_id, entity_type, namespace, name, payload) "
                              "VALUES(?, ?, ?, ?, ?, ?)");
            for (const TelemetryEvent& e : request.Events) {
                nlohmann::ordered_json payload = nlohmann::ordered_json::object();
                for (const auto& [key, value] : e.Payload)
                    std::visit([&, &k = key](const auto& v) { payload[k] = v; }, value);
                st.Bind(1, signedIn_).Bind(2, e.Entity.Id).Bind(3, e.Entity.Type).Bind(4, e.EventNamespace);
                st.Bind(5, e.Name).Bind(6, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                if (!st.Run()) {
                    std::string why = sqlite3_errmsg(db_);
                    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                    return Outcome::Fail(ErrorCode::ServiceUnavailable, why);
                }
                r.AssignedEventIds.push_back(std::to_string(sqlite3_last_insert_rowid(db_)));
                st.Reset();
            }
            if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                std::string why = sqlite3_errmsg(db_);
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return Outcome::Fail(ErrorCode::ServiceUnavailable, why);
            }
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
    Statement st(db_, "SELECT entity_id, entity_type, namespace, name, payload FROM telemetry ORDER BY id");
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return out;
}

std::vector<PushRegistration> EmbeddedBackend::PushRegistrations() const {
    std::vector<PushRegistration> out;
    Statement st(db_, "SELECT player_id, device_token, confirmation_message, confirm FROM push_registrations "
                      "ORDER BY player_id");
    while (st.Step() == SQLITE_ROW) out.push_back({st.Text(0), st.Text(1), st.Text(2), st.Int(3) != 0});
    return out;
}

} // namespace platform::backend
