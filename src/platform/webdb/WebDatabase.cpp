/*
 * Serves a small game account service over HTTP on the loopback interface, backed by one SQLite
 * file. Open prepares the file, Start runs an httplib server on its own thread, and its routes
 * turn a request into a script name and an ordered field list for Handle. Handle takes the lock,
 * checks the method and calls the matching member of Handlers, which reads fields, runs SQL and
 * returns a Reply. Replies are plain text with '|' between fields, and protocol errors are short
 * codes sent with status 200. Mail is a table row, read back through Mailbox.
 */
#include "platform/webdb/WebDatabase.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <charconv>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/security/PasswordHash.h"
#include "platform/security/RequestProof.h"
#include "platform/storage/Sqlite.h"

namespace platform::webdb {

using sqlite::Statement;

namespace {

// Runs at each Open. IF NOT EXISTS leaves existing tables as they are, so a column added here does
// not reach a file made earlier. The keys carry rules the handlers use: one user per name, one
// value per user and key, one ban and one pending reset per name.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, nick TEXT NOT NULL, email TEXT NOT NULL,
  pw_salt BLOB NOT NULL, pw_hash BLOB NOT NULL, pw_iterations INTEGER NOT NULL,
  kills INTEGER NOT NULL DEFAULT 0, deaths INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0,
  playtime INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0, friends TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL DEFAULT 0, ip TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1,
  verify_token TEXT NOT NULL DEFAULT '', purchases TEXT NOT NULL DEFAULT '', meta TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS user_values(user_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY(user_id, key));
CREATE TABLE IF NOT EXISTS bans(name TEXT PRIMARY KEY, reason TEXT NOT NULL, ip TEXT NOT NULL, banned_by TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS resets(name TEXT PRIMARY KEY, reset_key TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tickets(id INTEGER PRIMARY KEY AUTOINCREMENT, nick TEXT NOT NULL, title TEXT NOT NULL,
  content TEXT NOT NULL, reply TEXT NOT NULL DEFAULT '', closed INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS mailbox(id INTEGER PRIMARY KEY AUTOINCREMENT, address TEXT NOT NULL, subject TEXT NOT NULL,
  body TEXT NOT NULL);
)";

// Error codes of the protocol.
const std::string kUserNotExist = "1", kPasswordIncorrect = "2", kUserAlreadyRegister = "3", kInvalidEmail = "4",
                  kEmailExist = "5", kNotActive = "7", kUserNotFound = "8", kUserAndEmailNotFound = "9",
                  kNoUserInRanking = "009";

// Null means the field was not sent, which differs from sent but empty. With a repeated name the
// first one wins. The pointer leads into `form` and lives as long as it does.
const std::string* Field(const Fields& form, const std::string& name) {
    for (const auto& [k, v] : form)
        if (k == name) return &v;
    return nullptr;
}

// The whole text must be a number: "12" gives 12 and "-5" gives -5, while "12a", " 12", "+5" and a
// value too big for long long give nothing. Range checks are left to the callers.
std::optional<long long> Number(const std::string* text) {
    if (!text || text->empty()) return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return v;
}

std::string RandomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) return "";
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

bool LooksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('@', at + 1) == std::string::npos &&
           email.find('.', at + 2) != std::string::npos && email.back() != '.' &&
           email.find_first_of(" \t\r\n|") == std::string::npos;
}

Reply Text(std::string body) { return {200, std::move(body)}; }
Reply Refused(int status, std::string why) { return {status, std::move(why)}; }

struct UserRow {
    long long id = 0;
    std::string name, nick, email, friends, ip, token, purchases, meta;
    std::vector<unsigned char> salt, hash;
    long long iterations = 0, kills = 0, deaths = 0, score = 0, playtime = 0, status = 0, coins = 0, active = 1;
};

// ReadUser reads these by position, from id at 0 to meta at 18. A column inserted in the middle
// shifts the later indexes, so add new ones at the end and in both places.
constexpr const char* kUserColumns =
    "id, name, nick, email, pw_salt, pw_hash, pw_iterations, kills, deaths, score, playtime, status, friends, coins, ip, "
    "active, verify_token, purchases, meta";

UserRow ReadUser(const Statement& st) {
    UserRow u;
    u.id = st.Int64(0);
    u.name = st.Text(1);
    u.nick = st.Text(2);
    u.email = st.Text(3);
    u.salt = st.Blob(4);
    u.hash = st.Blob(5);
    u.iterations = st.Int64(6);
    u.kills = st.Int64(7);
    u.deaths = st.Int64(8);
    u.score = st.Int64(9);
    u.playtime = st.Int64(10);
    u.status = st.Int64(11);
    u.friends = st.Text(12);
    u.coins = st.Int64(13);
    u.ip = st.Text(14);
    u.active = st.Int64(15);
    u.token = st.Text(16);
    u.purchases = st.Text(17);
    u.meta = st.Text(18);
    return u;
}

} // namespace

// The scripts, one function each; they run under the database's lock.
struct WebDatabase::Handlers {
    WebDatabase& db;
    const Fields& form;
    std::string clientIp;

    sqlite3* sql() const { return db.db_; }
    // An absent field reads as empty; use Has or Field where the difference matters. The reference
    // is to the form or to a static, so it stays valid for the whole call.
    const std::string& Get(const char* name) const {
        static const std::string none;
        const std::string* v = Field(form, name);
        return v ? *v : none;
    }
    bool Has(const char* name) const { return Field(form, name) != nullptr; }
    // The sender proves it knows the shared secret by sending the MD5 of the value followed by the
    // secret. Sizes are compared first because CRYPTO_memcmp needs equal lengths; it then takes
    // the same time wherever the digests differ. With no `hash` field or an empty secret the check
    // fails.
    bool HashOf(const std::string& value) const {
        const std::string* given = Field(form, "hash");
        if (!given || db.secret_.empty()) return false;
        const std::string want = Md5Hex(std::string(value) + db.secret_, false);
        return given->size() == want.size() && CRYPTO_memcmp(given->data(), want.data(), want.size()) == 0;
    }
    static Reply BadHash() { return Refused(403, "invalid hash"); }
    static Reply Missing(const char* field) { return Refused(400, std::string("missing field: ") + field); }
    static Reply Failed(const Statement& st) { return Refused(500, "database error: " + st.error()); }

    // An empty result means either no such user or a failed query; `error` is set just for the
    // second. `column` is pasted into the SQL, so it must be a literal from this code and not
    // request data; the value is bound.
    std::optional<UserRow> UserBy(const char* column, const std::string& value, std::string* error) const {
        const std::string q = std::string("SELECT ") + kUserColumns + " FROM users WHERE " + column + " = ?";
        Statement st(sql(), q.c_str());
        st.Bind(1, value);
        const int rc = st.Step();
        if (rc == SQLITE_ROW) return ReadUser(st);
        if (rc != SQLITE_DONE && error) *error = st.error();
        return std::nullopt;
    }
    std::optional<UserRow> UserById(const std::string& id, std::string* error) const {
        const auto n = Number(&id);
        if (!n) return std::nullopt;
        return UserBy("id", std::to_string(*n), error);
    }
    // Hashes with the salt and iteration count stored in the row, so a password stays valid if
    // kIterations changes later and the old count is still in range. The range test comes before
    // the narrowing to int.
    bool PasswordMatches(const UserRow& u, const std::string& password) const {
        if (!PasswordHash::IterationsInRange(u.iterations)) return false;
        return PasswordHash::Same(PasswordHash::Derive(password, u.salt, static_cast<int>(u.iterations)), u.hash);
    }
    // A new salt is made for each change, and salt, hash and count go in with one UPDATE so they
    // cannot get out of step. `column` is pasted into the SQL and must be a literal. An UPDATE
    // that matches no row is no error in SQLite, so true does not prove that a user was changed.
    bool SetPassword(const std::string& column, const std::string& key, const std::string& password, std::string& error) {
        const auto salt = PasswordHash::NewSalt();
        const auto hash = PasswordHash::Derive(password, salt, PasswordHash::kIterations);
        if (salt.empty() || hash.empty()) {
            error = "the password hash could not be made";
            return false;
        }
        const std::string q = "UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iterations = ? WHERE " + column + " = ?";
        Statement st(sql(), q.c_str());
        st.BindBlob(1, salt).BindBlob(2, hash).Bind(3, PasswordHash::kIterations).Bind(4, key);
        if (!st.Run()) {
            error = st.error();
            return false;
        }
        return true;
    }
    void SendMail(const std::string& address, const std::string& subject, const std::string& body) {
        Statement st(sql(), "INSERT INTO mailbox(address, subject, body) VALUES(?, ?, ?)");
        st.Bind(1, address).Bind(2, subject).Bind(3, body);
        st.Run();
    }

    Reply Init() { return Text(clientIp + "|" + db.gameVersion_); }

    Reply Login() {
        if (!Has("name") || !Has("password")) return Missing("name");
        std::string error;
        const auto u = UserBy("name", Get("name"), &error);
        if (!error.empty()) return Refused(500, "database error: " + error);
        if (!u) return Text(kUserNotExist);
        // The password is tested before `active`, so the not-active code is given just to someone
        // who knows the password.
        if (!PasswordMatches(*u, Get("password"))) return Text(kPasswordIncorrect);
        if (!u->active) return Text(kNotActive);
        // Fields are found by position: name is 1, id is 8, ip is 11, 12 and 13 stay empty,
        // purchases is 14 and meta 15. A '|' inside a value would shift the later ones, which is
        // why the handlers that store nick, friends, purchases and meta refuse it.
        return Text("success|" + u->name + "|" + u->nick + "|" + std::to_string(u->kills) + "|" +
                    std::to_string(u->deaths) + "|" + std::to_string(u->score) + "|" + std::to_string(u->playtime) + "|" +
                    std::to_string(u->status) + "|" + std::to_string(u->id) + "|" + u->friends + "|" +
                    std::to_string(u->coins) + "|" + u->ip + "|||" + u->purchases + "|" + u->meta);
    }

    Reply Register() {
        for (const char* f : {"name", "nick", "password", "coins", "email", "multiemail", "emailVerification"})
            if (!Has(f)) return Missing(f);
        const std::string& name = Get("name");
        if (!HashOf(name + Get("password"))) return BadHash();
        if (name.empty() || Get("nick").empty() || Get("password").empty() || name.find('|') != std::string::npos ||
            Get("nick").find('|') != std::string::npos)
            return Refused(400, "invalid name");
        std::string error;
        if (UserBy("name", name, &error)) return Text(kUserAlreadyRegister);
        const std::string& email = Get("email");
        // The flag is inverted: "0" asks for verification, any other value makes the account
        // active at once.
        const bool verify = Get("emailVerification") == "0";
        if (email != "none" && !LooksLikeEmail(email)) return Text(kInvalidEmail);
        if (verify && email == "none") return Text(kInvalidEmail);
        if (email != "none" && Get("multiemail") != "1" && UserBy("email", email, &error)) return Text(kEmailExist);
        const auto coins = Number(Field(form, "coins"));
        if (!coins || *coins < 0 || *coins > INT32_MAX) return Refused(400, "invalid coins");
        const std::string token = verify ? RandomToken(16) : "";
        // The row goes in with an empty salt and hash and 0 iterations, which satisfies NOT NULL,
        // and SetPassword fills them next. The lock held by Handle keeps other requests from
        // seeing the state in between.
        Statement st(sql(), "INSERT INTO users(name, nick, email, pw_salt, pw_hash, pw_iterations, coins, ip, active, "
                            "verify_token) VALUES(?, ?, ?, x'', x'', 0, ?, ?, ?, ?)");
        st.Bind(1, name).Bind(2, Get("nick")).Bind(3, email).Bind(4, *coins).Bind(5, Get("uIP")).Bind(6, verify ? 0 : 1);
        st.Bind(7, token);
        if (!st.Run()) return Failed(st);
        if (!SetPassword("name", name, Get("password"), error)) return Refused(500, error);
        if (verify)
            SendMail(email, "Verify your account",
                     "Welcome " + Get("nick") + "! Open this link to activate your account: " + db.BaseUrl() +
                         "kv_Verify.php?token=" + token);
        return Text("success");
    }

    Reply Verify() {
        const std::string& token = Get("token");
        // Accounts that need no activation hold an empty token, so an empty one here would match
        // them.
        if (token.empty()) return Refused(400, "missing token");
        // Clearing the token makes the link work once; a second visit changes no row and gets the
        // 404.
        Statement st(sql(), "UPDATE users SET active = 1, verify_token = '' WHERE verify_token = ?");
        st.Bind(1, token);
        if (!st.Run()) return Failed(st);
        if (sqlite3_changes(sql()) == 0) return Refused(404, "This link is not valid or was used already.");
        return Text("Your account is active now, you can sign in.");
    }

    // Step 1 ties a key chosen by the caller to the name and mails it to the stored address; step
    // 2 takes the key back with the new password. The hash covers the email in step 1 and the name
    // in step 2.
    Reply ResetPassword() {
        const std::string& step = Get("step");
        const std::string& name = Get("name");
        std::string error;
        if (step == "1") {
            if (!HashOf(Get("email"))) return BadHash();
            const auto u = UserBy("name", name, &error);
            if (!u || u->email != Get("email") || Get("email") == "none") return Text(kUserAndEmailNotFound);
            if (Get("key").empty()) return Missing("key");
            Statement st(sql(), "INSERT OR REPLACE INTO resets(name, reset_key) VALUES(?, ?)");
            st.Bind(1, name).Bind(2, Get("key"));
            if (!st.Run()) return Failed(st);
            SendMail(u->email, "Your password reset key", "Your reset key is " + Get("key"));
            return Text("success");
        }
        if (step == "2") {
            if (!HashOf(name)) return BadHash();
            Statement st(sql(), "SELECT reset_key FROM resets WHERE name = ?");
            st.Bind(1, name);
            const bool pending = st.Step() == SQLITE_ROW;
            const std::string stored = pending ? st.Text(0) : "";
            const std::string& key = Get("key");
            // `pending` is needed besides the comparison: with no row `stored` is empty, and an
            // empty key would compare equal to it.
            if (!pending || key.size() != stored.size() || CRYPTO_memcmp(key.data(), stored.data(), key.size()) != 0)
                return Text(kUserAndEmailNotFound);
            if (Get("password").empty()) return Missing("password");
            if (!SetPassword("name", name, Get("password"), error)) return Refused(500, error);
            // The key is dropped after the new password is stored, so it works once, and a failed
            // SetPassword leaves it usable for another try.
            Statement del(sql(), "DELETE FROM resets WHERE name = ?");
            del.Bind(1, name);
            del.Run();
            return Text("success");
        }
        return Refused(400, "unknown step");
    }

    Reply ChangePassword() {
        const std::string& id = Get("id");
        if (!HashOf(id)) return BadHash();
        std::string error;
        const auto u = UserById(id, &error);
        if (!u) return Text(kUserNotFound);
        if (!PasswordMatches(*u, Get("password"))) return Text(kPasswordIncorrect);
        if (Get("newpassword").empty()) return Missing("newpassword");
        if (!SetPassword("id", std::to_string(u->id), Get("newpassword"), error)) return Refused(500, error);
        return Text("success");
    }

    // One script for several small writes, chosen by `typ`. The `name` field holds a login name or
    // a user id depending on it, and the hash covers that field as sent, so the row is looked up
    // after the check.
    Reply DataBase() {
        const std::string& name = Get("name");
        if (!HashOf(name)) return BadHash();
        const std::string& typ = Get("typ");
        std::string error;
        // Types 1 to 5 name the user by login name, 6 to 8 by ID.
        const bool byId = typ == "6" || typ == "7" || typ == "8";
        const auto u = byId ? UserById(name, &error) : UserBy("name", name, &error);
        if (!u) return Text(kUserNotFound);
        const std::string uid = std::to_string(u->id);
        // Binds the values in order and the user id last, so each statement passed in must end
        // with "WHERE id = ?". Typ 1 passes three values, which take places 1 to 3 and leave 4 for
        // the id. An empty result means success; otherwise it holds the reply to return.
        auto update = [&](const char* q, auto... values) -> std::optional<Reply> {
            Statement st(sql(), q);
            int i = 1;
            (st.Bind(i++, values), ...);
            st.Bind(i, uid);
            if (!st.Run()) return Failed(st);
            return std::nullopt;
        };
        if (typ == "1") {
            const auto k = Number(Field(form, "kills")), d = Number(Field(form, "deaths")), s = Number(Field(form, "score"));
            if (!k || !d || !s) return Refused(400, "invalid statistics");
            if (auto r = update("UPDATE users SET kills = ?, deaths = ?, score = ? WHERE id = ?", *k, *d, *s)) return *r;
            return Text("success");
        }
        if (typ == "3") {
            const auto t = Number(Field(form, "playTime"));
            if (!t || *t < 0 || *t > INT32_MAX) return Refused(400, "invalid play time");
            // SQLite adds in 64 bits and min caps the sum at the largest int32: 2147483600 stored
            // plus 100 is kept as 2147483647.
            if (auto r = update("UPDATE users SET playtime = min(playtime + ?, 2147483647) WHERE id = ?", *t)) return *r;
            return Text("successpt");
        }
        if (typ == "4") {
            const std::string& nick = Get("nick");
            if (nick.empty() || nick.find('|') != std::string::npos) return Refused(400, "invalid nick");
            if (auto r = update("UPDATE users SET nick = ? WHERE id = ?", nick)) return *r;
            return Text("successcn");
        }
        if (typ == "5") {
            if (Get("flist").find('|') != std::string::npos) return Refused(400, "invalid friends");
            if (auto r = update("UPDATE users SET friends = ? WHERE id = ?", Get("flist"))) return *r;
            return Text("save");
        }
        if (typ == "6") {
            const auto c = Number(Field(form, "coins"));
            if (!c || *c < 0 || *c > INT32_MAX) return Refused(400, "invalid coins");
            if (auto r = update("UPDATE users SET coins = ? WHERE id = ?", *c)) return *r;
            return Text("save");
        }
        if (typ == "7") {
            // The false turns exceptions off: bad JSON gives a discarded value, for which
            // is_object is false. The types are tested before get, which throws on a wrong one.
            const auto data = nlohmann::json::parse(Get("data"), nullptr, false);
            if (!data.is_object() || !data.contains("coins") || !data["coins"].is_number_integer() ||
                !data.contains("productID") || !data["productID"].is_string() || !data.contains("receipt") ||
                !data["receipt"].is_string() || data["receipt"].get<std::string>().empty())
                return Refused(400, "invalid purchase");
            const long long add = data["coins"].get<long long>();
            // The sum is made in 64 bits, so it cannot wrap before the test: 2147483000 held plus
            // 1000 is 2147484000, above 2147483647, and is refused with the balance untouched.
            if (add < 0 || add > INT32_MAX || u->coins + add > INT32_MAX) return Refused(400, "invalid coins");
            if (auto r = update("UPDATE users SET coins = coins + ? WHERE id = ?", add)) return *r;
            return Text("success " + std::to_string(u->coins + add));
        }
        if (typ == "8") {
            if (Get("key").empty()) return Missing("key");
            // The key "meta" is the users column that Login returns, so it may not hold '|'. Other
            // keys become rows of user_values, where a repeated key replaces the old value and the
            // text is free.
            if (Get("key") == "meta") {
                if (Get("data").find('|') != std::string::npos) return Refused(400, "invalid metadata");
                if (auto r = update("UPDATE users SET meta = ? WHERE id = ?", Get("data"))) return *r;
                return Text("save");
            }
            Statement st(sql(), "INSERT OR REPLACE INTO user_values(user_id, key, value) VALUES(?, ?, ?)");
            st.Bind(1, u->id).Bind(2, Get("key")).Bind(3, Get("data"));
            if (!st.Run()) return Failed(st);
            return Text("save");
        }
        return Refused(400, "unknown typ");
    }

    // Typ 1 answers for one name, typ 0 lists the bans as a "result" line followed by one line per
    // ban. A step that ends in neither a row nor the end of data becomes a 500, so a list cut
    // short by an error is not sent as complete.
    Reply BanList() {
        if (Get("typ") == "1") {
            Statement st(sql(), "SELECT 1 FROM bans WHERE name = ?");
            st.Bind(1, Get("name"));
            const int rc = st.Step();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed(st);
            return Text(rc == SQLITE_ROW ? "yes" : "no");
        }
        if (Get("typ") != "0") return Refused(400, "unknown typ");
        Statement st(sql(), "SELECT name, reason, ip, banned_by FROM bans ORDER BY rowid");
        std::string body = "result";
        int n = 0;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            body += "\n" + st.Text(0) + "|" + st.Text(1) + "|" + st.Text(2) + "|" + st.Text(3);
            ++n;
        }
        if (rc != SQLITE_DONE) return Failed(st);
        return Text(n ? body : "empty");
    }

    Reply Ban() {
        const std::string& name = Get("name");
        if (!HashOf(name)) return BadHash();
        std::string error;
        const auto u = UserBy("name", name, &error);
        if (!u) return Text(kUserNotFound);
        const std::string& type = Get("type");
        // Status 3 goes with a row in `bans` and 0 with its removal; type 3 sets a status from 0
        // to 3 and leaves `bans` alone.
        auto setStatus = [&](long long status) {
            Statement st(sql(), "UPDATE users SET status = ? WHERE id = ?");
            st.Bind(1, status).Bind(2, u->id);
            return st.Run();
        };
        if (type == "1") {
            // BanList puts one ban on a line with '|' between its fields, so neither mark may
            // occur in the reason.
            if (Get("reason").find('|') != std::string::npos || Get("reason").find('\n') != std::string::npos)
                return Refused(400, "invalid reason");
            Statement st(sql(), "INSERT OR REPLACE INTO bans(name, reason, ip, banned_by) VALUES(?, ?, ?, ?)");
            st.Bind(1, name).Bind(2, Get("reason")).Bind(3, Get("myIP")).Bind(4, Get("mBy").empty() ? "Admin" : Get("mBy"));
            if (!st.Run()) return Failed(st);
            setStatus(3);
            return Text("success");
        }
        if (type == "2") {
            Statement st(sql(), "DELETE FROM bans WHERE name = ?");
            st.Bind(1, name);
            if (!st.Run()) return Failed(st);
            setStatus(0);
            return Text("success");
        }
        if (type == "3") {
            const auto s = Number(Field(form, "status"));
            if (!s || *s < 0 || *s > 3) return Refused(400, "invalid status");
            if (!setStatus(*s)) return Refused(500, "database error");
            return Text("update");
        }
        return Refused(400, "unknown type");
    }

    Reply RequestUser() {
        std::string error;
        if (Get("type") == "2") {
            const auto u = UserBy("name", Get("name"), &error);
            if (!u) return Text(kUserNotFound);
            return Text("success|" + u->name + "|" + std::to_string(u->kills) + "|" + std::to_string(u->deaths) + "|" +
                        std::to_string(u->score) + "|" + u->ip + "|" + std::to_string(u->status) + "|" +
                        std::to_string(u->playtime) + "|" + u->nick);
        }
        if (Get("type") == "3") {
            // playtime > 0 is 1 or 0 per row, so its sum counts the users who have played. With
            // play times 0, 30 and 50 and one ban the reply is "info|3|2|1|80".
            Statement st(sql(), "SELECT count(*), sum(playtime > 0), (SELECT count(*) FROM bans), total(playtime) FROM users");
            if (st.Step() != SQLITE_ROW) return Failed(st);
            return Text("info|" + std::to_string(st.Int64(0)) + "|" + std::to_string(st.Int64(1)) + "|" +
                        std::to_string(st.Int64(2)) + "|" + std::to_string(st.Int64(3)));
        }
        return Refused(400, "unknown type");
    }

    Reply Support() {
        const std::string& name = Get("name");
        if (!HashOf(name)) return BadHash();
        const std::string& type = Get("type");
        if (type == "1") {
            if (Get("title").empty() || Get("content").empty()) return Missing("title");
            Statement open(sql(), "SELECT 1 FROM tickets WHERE nick = ? AND closed = 0");
            open.Bind(1, name);
            if (open.Step() == SQLITE_ROW) return Text("pending");
            Statement st(sql(), "INSERT INTO tickets(nick, title, content) VALUES(?, ?, ?)");
            st.Bind(1, name).Bind(2, Get("title")).Bind(3, Get("content"));
            if (!st.Run()) return Failed(st);
            return Text("success");
        }
        if (type == "2") {
            Statement st(sql(), "SELECT content, reply, id FROM tickets WHERE nick = ? AND closed = 0 ORDER BY id DESC");
            st.Bind(1, name);
            if (st.Step() != SQLITE_ROW) return Text("none");
            return Text("reply|" + st.Text(0) + "|" + st.Text(1) + "|" + std::to_string(st.Int64(2)));
        }
        if (type == "5") {
            const auto id = Number(Field(form, "id"));
            if (!id) return Missing("id");
            Statement st(sql(), "UPDATE tickets SET closed = 1 WHERE id = ? AND nick = ?");
            st.Bind(1, *id).Bind(2, name);
            if (!st.Run()) return Failed(st);
            return Text(sqlite3_changes(sql()) ? "success" : "none");
        }
        // Staff types start below this test, so a new type for players has to be handled above it.
        // An unknown type from a player ends here with 403, not with the 400 at the end.
        if (name != "dev") return Refused(403, "staff only");
        if (type == "3") {
            Statement st(sql(), "SELECT title, content, reply, id, nick FROM tickets WHERE closed = 0 ORDER BY id");
            std::string body;
            while (st.Step() == SQLITE_ROW)
                body += (body.empty() ? "" : "\n") + st.Text(0) + "|" + st.Text(1) + "|" + st.Text(2) + "|" +
                        std::to_string(st.Int64(3)) + "|" + st.Text(4);
            return Text(body);
        }
        if (type == "4") {
            const auto id = Number(Field(form, "id"));
            if (!id) return Missing("id");
            Statement st(sql(), "UPDATE tickets SET reply = ? WHERE id = ?");
            st.Bind(1, Get("reply")).Bind(2, *id);
            if (!st.Run()) return Failed(st);
            return Text(sqlite3_changes(sql()) ? "success" : "none");
        }
        return Refused(400, "unknown type");
    }

    Reply Ranking() {
        const auto top = Number(Field(form, "top"));
        if (!top || *top < 1) return Refused(400, "invalid top");
        Statement st(sql(), "SELECT name, nick, kills, deaths, score, status FROM users WHERE active = 1 "
                            "ORDER BY score DESC, id LIMIT ?");
        // A larger request is cut to 1000 rows: top 5000 returns at most 1000. Equal scores are
        // ordered by id, so older accounts come first.
        st.Bind(1, std::min<long long>(*top, 1000));
        std::string body;
        while (st.Step() == SQLITE_ROW)
            body += (body.empty() ? "" : "\n") + st.Text(0) + "|" + st.Text(1) + "|" + std::to_string(st.Int64(2)) + "|" +
                    std::to_string(st.Int64(3)) + "|" + std::to_string(st.Int64(4)) + "|" + std::to_string(st.Int64(5));
        return Text(body.empty() ? kNoUserInRanking : body);
    }

    Reply Shop() {
        const std::string& name = Get("name");
        if (!HashOf(name)) return BadHash();
        std::string error;
        const auto u = UserBy("name", name, &error);
        if (!u || std::to_string(u->id) != Get("id")) return Text(kUserNotFound);
        const auto price = Number(Field(form, "coins"));
        if (!price || *price < 0) return Refused(400, "invalid price");
        if (u->coins < *price) return Text("not enough coins");
        if (Get("line").find('|') != std::string::npos) return Refused(400, "invalid line");
        // Price and purchases change in one statement, so neither is stored without the other.
        // `line` replaces the whole purchases text, so it has to carry the earlier purchases too.
        Statement st(sql(), "UPDATE users SET coins = coins - ?, purchases = ? WHERE id = ?");
        st.Bind(1, *price).Bind(2, Get("line")).Bind(3, u->id);
        if (!st.Run()) return Failed(st);
        return Text("done");
    }
};

std::unique_ptr<WebDatabase> WebDatabase::Open(const std::filesystem::path& dataDir, std::string secret,
                                               std::string gameVersion, std::string* error) {
    std::unique_ptr<WebDatabase> db(new WebDatabase());
    db->secret_ = std::move(secret);
    db->gameVersion_ = std::move(gameVersion);
    const auto file = dataDir / kFileName;
    sqlite::Logs logs;
    const sqlite::StoreNames names{"WebDatabase", "web database", "a new, empty web database", "the web database is not served"};
    const auto result = sqlite::OpenRecovering(
        file, names,
        [&]() -> sqlite::OpenResult {
            sqlite3* handle = nullptr;
            auto opened = sqlite::OpenChecked(file, [](sqlite3*) { return sqlite::OpenResult::Ok(); }, handle);
            if (opened.outcome != sqlite::OpenOutcome::Ok) return opened;
            std::string why;
            if (!sqlite::Exec(handle, "PRAGMA journal_mode=WAL;", why) || !sqlite::Exec(handle, kSchema, why)) {
                sqlite3_close(handle);
                return {sqlite::OpenOutcome::Failed, why};
            }
            db->db_ = handle;
            return sqlite::OpenResult::Ok();
        },
        logs);
    sqlite::Emit(logs);
    if (result.outcome != sqlite::OpenOutcome::Ok) {
        if (error) *error = "the web database cannot be opened in " + dataDir.string() + ": " + result.reason;
        return nullptr;
    }
    return db;
}

WebDatabase::~WebDatabase() {
    // The server thread must have ended before the database is closed, since a request may still
    // be using it.
    Stop();
    if (db_) sqlite3_close(db_);
}

// Binding comes before the thread starts, so the port chosen by the system is known to BaseUrl and
// a failed bind can be reported. Calling it again while the server exists changes nothing and
// returns true.
bool WebDatabase::Start() {
    if (server_) return true;
    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(1u << 20);
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        std::string script = req.path;
        if (script.starts_with("/")) script.erase(0, 1);
        if (script.ends_with(".php")) script.resize(script.size() - 4);
        // A form body is read here in its own order (the parsed parameters are a multimap).
        Fields form;
        if (req.method == "POST") {
            // Splits on '&' and the first '=' before decoding, so escaped marks stay part of the
            // value: "a=1&b&c=x%3Dy" gives a as "1", b as empty and c as "x=y". Empty pieces, as
            // in "&&", are skipped.
            for (size_t start = 0; start < req.body.size();) {
                size_t end = req.body.find('&', start);
                if (end == std::string::npos) end = req.body.size();
                const std::string pair = req.body.substr(start, end - start);
                const auto eq = pair.find('=');
                if (!pair.empty())
                    form.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                      eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
                start = end + 1;
            }
        } else {
            for (const auto& [k, v] : req.params) form.emplace_back(k, v);
        }
        const Reply reply = Handle(script, req.method, form, req.remote_addr);
        res.status = reply.status;
        res.set_content(reply.body, "text/plain; charset=utf-8");
    };
    server_->Get(R"(/[A-Za-z_]+\.php)", serve);
    server_->Post(R"(/[A-Za-z_]+\.php)", serve);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        server_.reset();
        return false;
    }
    // listen_after_bind blocks, so it has a thread of its own. Waiting for is_running means that
    // Start returns with the server up and that a Stop right after it has a running server to
    // stop.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The order matters: stop makes the listening call return, join waits for the thread, and then the
// server it was using can be destroyed. A call with no server does nothing.
void WebDatabase::Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string WebDatabase::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// Size limits are tested before the lock, so an oversized request does not hold up others. The
// lock then covers the whole handler, because handlers read a row and act on it later, and
// sqlite3_changes reports on the shared connection's last statement.
Reply WebDatabase::Handle(const std::string& script, const std::string& method, const Fields& form,
                          const std::string& clientIp) {
    for (const auto& [k, v] : form)
        if (k.size() > 64 || v.size() > kMaxValueBytes) return Refused(413, "field too long");
    std::lock_guard<std::mutex> lock(mutex_);
    Handlers h{*this, form, clientIp};
    // These two come before the POST test because Verify is opened as a link from a mail; Init
    // also answers a GET.
    if (script == "kv_Init") return h.Init();
    if (script == "kv_Verify") return h.Verify();
    if (method != "POST") return Refused(405, "POST only");
    static const std::map<std::string, Reply (Handlers::*)()> kScripts{
        {"kv_Login", &Handlers::Login},         {"kv_Register", &Handlers::Register},
        {"kv_DataBase", &Handlers::DataBase},   {"kv_Ranking", &Handlers::Ranking},
        {"kv_BanList", &Handlers::BanList},     {"kv_Ban", &Handlers::Ban},
        {"kv_ResetPassword", &Handlers::ResetPassword}, {"kv_ChangePassword", &Handlers::ChangePassword},
        {"kv_RequestUser", &Handlers::RequestUser}, {"kv_Support", &Handlers::Support},
        {"kv_Shop", &Handlers::Shop}};
    const auto it = kScripts.find(script);
    if (it == kScripts.end()) return Refused(404, "no such script");
    return (h.*(it->second))();
}

// Takes the same lock as Handle, since it uses the same connection. Mails come oldest first.
std::vector<Mail> WebDatabase::Mailbox(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Mail> mails;
    Statement st(db_, "SELECT address, subject, body FROM mailbox WHERE address = ? ORDER BY id");
    st.Bind(1, address);
    while (st.Step() == SQLITE_ROW) mails.push_back({st.Text(0), st.Text(1), st.Text(2)});
    return mails;
}

} // namespace platform::webdb
