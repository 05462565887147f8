#pragma once
// The login add-on's web database, as a stand-in of ours: one handler per server script
// (the protocol's form fields, "hash" proofs checked against the shared secret, plain-text
// replies and error codes) over SQLite in the data directory, served by cpp-httplib on
// 127.0.0.1 at a free port. Passwords are kept as salted PBKDF2 hashes; the mails it
// "sends" (account verification, reset keys) go to a mailbox table.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

namespace httplib {
class Server;
}

namespace platform::webdb {

using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 200;
    std::string body;
};

struct Mail {
    std::string address;
    std::string subject;
    std::string body;
};

class WebDatabase {
public:
    static constexpr const char* kFileName = "webdb.sqlite";

    // Opens (or makes) the database in `dataDir`; a damaged file is moved aside and a new
    // one made. Null, with the reason in `error`, when no database can be opened.
    // `secret` is the shared secret of the request proofs; `gameVersion` what the
    // start-up check reports.
    static std::unique_ptr<WebDatabase> Open(const std::filesystem::path& dataDir, std::string secret,
                                             std::string gameVersion, std::string* error = nullptr);
    ~WebDatabase();
    WebDatabase(const WebDatabase&) = delete;
    WebDatabase& operator=(const WebDatabase&) = delete;

    // Serves on 127.0.0.1 at a free port until Stop (or destruction). False when it cannot bind.
    bool Start();
    void Stop();
    // "http://127.0.0.1:<port>/" once started.
    std::string BaseUrl() const;

    // One request to a script ("kv_Login"); `method` "GET" or "POST". Thread-safe.
    Reply Handle(const std::string& script, const std::string& method, const Fields& form, const std::string& clientIp);

    // The mails sent to `address`, oldest first.
    std::vector<Mail> Mailbox(const std::string& address);

    // Largest form value taken; a longer one is refused.
    static constexpr size_t kMaxValueBytes = 64 * 1024;

private:
    WebDatabase() = default;
    struct Handlers;
    sqlite3* db_ = nullptr;
    std::string secret_;
    std::string gameVersion_;
    std::mutex mutex_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
};

} // namespace platform::webdb
