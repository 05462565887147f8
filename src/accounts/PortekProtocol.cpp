/*
 * Builds the requests for the server's endpoints and turns its text replies into records; nothing
 * is sent from here. Each builder only fills in an endpoint, a method and the form fields. Replies
 * mostly consist of fields separated by '|', with one record per line in lists. Split cuts them,
 * and the readers check the field count before they index, then report a short reply through an
 * empty optional or false, or skip the line. PortekResult takes a finished web request and sorts
 * it into error, success or unknown.
 */
#include "accounts/PortekProtocol.h"

#include <array>

#include "accounts/kv_DataBaseUtils.h"
#include "engine/Debug.h"

namespace {
int ToInt(const std::string& text) { return kv_DataBaseUtils::ToInt(text); }
} // namespace
using URL = kv_GateholdDataBase::URLType;

// ---------------------------------------------------------------- error codes

std::string ORVO::Portek::ErrorMessage(const std::string& body, bool* notActive) {
    // Ordered by error code, starting at 1: code 2 is entry 1, "Password is incorrect!". A new
    // code needs its text at the matching place, a larger array and a higher upper bound in the
    // range check.
    static const std::array<const char*, 9> kMessages{
        "User with this name not exist",
        "Password is incorrect!",
        "User with this name already exist",
        "Invalid email address please type a valid email.",
        "The email is already taken, please try new.",
        "Email can't be send.",
        "Your account is not active yet, verify your email to active.",
        "User not found, have you sign out?",
        "User or email is not found, or they are not of the same account."};
    // Cleared first, so the early returns for unreadable or unknown codes leave it false. The
    // pointer may be null.
    if (notActive) *notActive = false;
    const auto code = kv_DataBaseUtils::TryParseInt(body);
    if (!code) return "Unknown error: " + body;
    if (*code < 1 || *code > 9) return "Error code not define: " + body;
    if (notActive) *notActive = *code == static_cast<int>(LoginErrorCode::NotActive);
    return kMessages[static_cast<size_t>(*code - 1)];
}

std::string ORVO::Portek::CoinPurchaseData::ToJson() const {
    return nlohmann::json{{"productID", productID}, {"coins", coins}, {"receipt", receipt}}.dump();
}

// ---------------------------------------------------------------- PortekResult

PortekResult::PortekResult(platform::web::WebResult request) : WWW(std::move(request)) { Build(); }

// A request that failed becomes Error and keeps its body as text. One that went through without
// the success prefix stays Unknown, also with the full body.
void PortekResult::Build() {
    resultState = Status::Unknown;
    text_ = WWW.body;
    if (!WWW.Succeeded()) {
        resultState = Status::Error;
        return;
    }
    // Only the first seven characters are searched, and the word is seven long, so it has to open
    // the body. "success|12" gives Success with the text "|12"; "a success" stays Unknown.
    if (WWW.body.substr(0, 7).find("success") != std::string::npos) {
        resultState = Status::Success;
        text_ = WWW.body.substr(7);
    }
}

void PortekResult::Print() const {
    // Falls back to the status number when the request failed without an error text, giving for
    // example "HTTP 404".
    if (!WWW.Succeeded()) engine::Debug::Log(WWW.error.empty() ? "HTTP " + std::to_string(WWW.status) : WWW.error);
    else engine::Debug::Log(text_);
}

void PortekResult::PrintError() const {
    engine::Debug::LogError(WWW.error.empty() ? "HTTP " + std::to_string(WWW.status) : WWW.error);
}

// Parses the text left after the success prefix was removed. Exceptions are switched off in the
// parser, so bad input arrives as a discarded value and becomes an empty optional.
std::optional<nlohmann::json> PortekResult::FromJson() const {
    auto json = nlohmann::json::parse(text_, nullptr, false);
    if (json.is_discarded()) {
        engine::Debug::LogWarning("The reply is not JSON");
        return std::nullopt;
    }
    return json;
}

// ---------------------------------------------------------------- records

std::string kv_UserMetaData::ToString() const {
    // Writes the same nesting and key names that FromJson reads; the two must be changed together.
    return nlohmann::json{{"rawData", {{"WeaponsLoadouts", rawData.WeaponsLoadouts}, {"ClassKit", rawData.ClassKit}}}}.dump();
}

// Missing keys keep their defaults, but a key of the wrong type rejects the whole text. If
// ClassKit is unusable, a WeaponsLoadouts value already read is dropped too, so the result is
// never half filled.
kv_UserMetaData kv_UserMetaData::FromJson(const std::string& text) {
    kv_UserMetaData meta;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    bool ok = json.is_object();
    if (ok && json.contains("rawData")) {
        const auto& raw = json["rawData"];
        ok = raw.is_object();
        if (ok && raw.contains("WeaponsLoadouts")) {
            ok = raw["WeaponsLoadouts"].is_string();
            if (ok) meta.rawData.WeaponsLoadouts = raw["WeaponsLoadouts"].get<std::string>();
        }
        if (ok && raw.contains("ClassKit")) {
            const auto& kit = raw["ClassKit"];
            // The range is checked on the wide type before narrowing: 3000000000 is above
            // INT32_MAX and is refused instead of being cut down to another number.
            ok = kit.is_number_integer() && kit.get<long long>() >= INT32_MIN && kit.get<long long>() <= INT32_MAX;
            if (ok) meta.rawData.ClassKit = static_cast<int>(kit.get<long long>());
        }
    }
    if (!ok) {
        engine::Debug::LogWarning("The user's metadata is not readable; the default is used");
        return {};
    }
    return meta;
}

// Accepts 0 to 3, the values cast to the enum. Anything else, such as "7", is logged and treated
// as NormalUser, so an unknown number never becomes a status.
LoginUserInfo::Status Portek::ToStatus(const std::string& text) {
    const int v = ToInt(text);
    if (v < 0 || v > 3) {
        engine::Debug::LogWarning("Unknown user status: " + text);
        return LoginUserInfo::Status::NormalUser;
    }
    return static_cast<LoginUserInfo::Status>(v);
}

bool LoginUserInfo::ParseFullData(const std::vector<std::string>& data) {
    // Checked before any member is written, so a short record leaves the user unchanged. The
    // highest index read below is 15, so kLoginFields must be at least 16.
    if (data.size() < kLoginFields) return false;
    LoginName = data[1];
    NickName = data[2];
    Kills = ToInt(data[3]);
    Deaths = ToInt(data[4]);
    Score = ToInt(data[5]);
    PlayTime = ToInt(data[6]);
    UserStatus = Portek::ToStatus(data[7]);
    ID = ToInt(data[8]);
    SetFriends(data[9]);
    Coins = ToInt(data[10]);
    SavedIP = data[11];
    // Starts from an empty record so that nothing from an earlier login remains. GetInfo receives
    // the whole field list; this method itself does not read indexes 12 to 14.
    ShopData = kv_ShopUserData{};
    ShopData.GetInfo(data);
    // An empty field means default metadata and is handled here, because FromJson would log a
    // warning for it.
    metaData = data[15].empty() ? kv_UserMetaData{} : kv_UserMetaData::FromJson(data[15]);
    return true;
}

// Appends the current totals and returns the same form, so calls can be chained.
platform::web::Fields& LoginUserInfo::AddData(platform::web::Fields& form) const {
    form.emplace_back("kills", std::to_string(Kills));
    form.emplace_back("deaths", std::to_string(Deaths));
    form.emplace_back("score", std::to_string(Score));
    return form;
}

// The arguments are gains that are added to the totals: a score of 100 with 20 passed in becomes
// 120. AddData then sends the new total, not the gain.
void LoginUserInfo::SetNewData(int score, int kills, int deaths) {
    Score += score;
    Kills += kills;
    Deaths += deaths;
}

void LoginUserInfo::SetFriends(const std::string& line) {
    // Splitting an empty line would give a list with one empty name, so the list is left as it is.
    if (line.empty()) return;
    FriendList = Portek::Split(line, '/');
}

// ---------------------------------------------------------------- readers

std::vector<std::string> Portek::Split(const std::string& text, char separator) {
    // Keeps empty pieces, so field positions stay fixed: "a||b" gives "a", "" and "b", and "a|"
    // gives "a" and "". Even an empty text gives one piece, which is why callers can read the
    // first element without a check.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Returns true only when the first field contains the success word and the record is long enough.
// Otherwise the error text is filled, and notActive tells the caller whether the account is merely
// waiting for verification.
bool Portek::ReadLoginReply(const std::string& body, LoginUserInfo& info, std::string& error, bool* notActive) {
    if (notActive) *notActive = false;
    const auto fields = Split(body, '|');
    if (fields[0].find("success") == std::string::npos) {
        error = ORVO::Portek::ErrorMessage(body, notActive);
        return false;
    }
    if (!info.ParseFullData(fields)) {
        error = "Unknown error: " + body;
        return false;
    }
    return true;
}

std::optional<Portek::InitReply> Portek::ReadInit(const std::string& body) {
    // One separator guarantees two pieces, so both indexes below exist. Further pieces are
    // ignored.
    const auto at = body.find('|');
    if (at == std::string::npos) return std::nullopt;
    const auto fields = Split(body, '|');
    return InitReply{fields[0], fields[1]};
}

std::optional<std::vector<Portek::BanUserInfo>> Portek::ReadBanList(const std::string& body) {
    // Separates two cases: a reply containing "empty" is a valid list without bans, while a reply
    // with neither word is a failure and gives no list at all.
    if (body.find("result") == std::string::npos) {
        if (body.find("empty") != std::string::npos) return std::vector<BanUserInfo>{};
        return std::nullopt;
    }
    std::vector<BanUserInfo> bans;
    for (std::string line : Split(body, '\n')) {
        // Removes the carriage return of a CRLF line; otherwise it would stay in the last field
        // and the "result" line would not be recognised below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto f = Split(line, '|');
        // Takes exactly four fields. The "result" line and blank lines are passed over silently,
        // and other lines are logged and skipped without losing the rest.
        if (f.size() == 4) bans.push_back({f[0], f[1], f[2], f[3]});
        else if (!line.empty() && line != "result") engine::Debug::LogWarning("Skipped a ban-list line: " + line);
    }
    return bans;
}

// Needs both the number 9 and the literal "009", so a plain "9" does not count as an empty
// ranking.
bool Portek::IsEmptyRanking(const std::string& body) {
    const auto code = kv_DataBaseUtils::TryParseInt(body);
    return code && *code == 9 && body.find("009") != std::string::npos;
}

std::vector<Portek::RankingRow> Portek::ReadRanking(const std::string& body) {
    std::vector<RankingRow> rows;
    if (IsEmptyRanking(body)) return rows;
    for (const std::string& line : Split(body, '\n')) {
        const auto f = Split(line, '|');
        // Extra fields are tolerated, missing ones are not. A blank line, such as the one after a
        // final line feed, is skipped without a warning.
        if (f.size() < 6) {
            if (!line.empty()) engine::Debug::LogWarning("Skipped a ranking line: " + line);
            continue;
        }
        rows.push_back({f[0], f[1], ToInt(f[2]), ToInt(f[3]), ToInt(f[4]), ToStatus(f[5])});
    }
    return rows;
}

std::optional<Portek::TicketReply> Portek::ReadTicket(const std::string& body) {
    const auto f = Split(body, '|');
    // The size test comes first, so the fields read below exist once it has passed.
    if (f.size() < 4 || f[0].find("reply") == std::string::npos) return std::nullopt;
    return TicketReply{f[1], f[2], ToInt(f[3])};
}

std::vector<Portek::TicketRow> Portek::ReadTicketList(const std::string& body) {
    std::vector<TicketRow> rows;
    for (const std::string& line : Split(body, '\n')) {
        const auto f = Split(line, '|');
        if (f.size() < 5) {
            if (!line.empty()) engine::Debug::LogWarning("Skipped a ticket line: " + line);
            continue;
        }
        // The last two values are swapped on purpose of the record's order: the fifth field goes
        // in as text before the fourth, which is a number.
        rows.push_back({f[0], f[1], f[2], f[4], ToInt(f[3])});
    }
    return rows;
}

std::optional<Portek::RequestedUser> Portek::ReadRequestedUser(const std::string& body) {
    const auto f = Split(body, '|');
    // This reply has its own layout: the nick name comes last, at index 8, and the status sits
    // before the play time, so the indexes of the login record do not apply.
    if (f.size() < 9 || f[0].find("success") == std::string::npos) return std::nullopt;
    RequestedUser u;
    u.LoginName = f[1];
    u.Kills = ToInt(f[2]);
    u.Deaths = ToInt(f[3]);
    u.Score = ToInt(f[4]);
    u.IP = f[5];
    u.UserStatus = ToStatus(f[6]);
    u.PlayTime = ToInt(f[7]);
    u.NickName = f[8];
    return u;
}

std::optional<Portek::DataBaseStatistics> Portek::ReadStatistics(const std::string& body) {
    const auto f = Split(body, '|');
    if (f.size() < 5 || f[0].find("info") == std::string::npos) return std::nullopt;
    return DataBaseStatistics{ToInt(f[1]), ToInt(f[2]), ToInt(f[3]), ToInt(f[4])};
}

// ---------------------------------------------------------------- requests

namespace {
// The builders that take a secret use it only for the hash field; the secret itself is not placed
// in the form. Which value is hashed differs between requests, so check each builder before
// changing one.
std::string Hash(const std::string& value, const std::string& secret) {
    return kv_DataBaseUtils::RequestHash(value, secret);
}
} // namespace

Portek::Request Portek::Init() { return {URL::Init, platform::web::Method::Get, {}}; }

Portek::Request Portek::Login(const std::string& name, const std::string& password) {
    return {URL::Login, platform::web::Method::PostForm, {{"name", name}, {"password", password}}};
}

Portek::Request Portek::Register(const Registration& r, const std::string& secret) {
    // Sends the word "none" when verification is off or no address was given, so the field is
    // never empty.
    const std::string email = !r.verificationRequired || r.email.empty() ? "none" : r.email;
    return {URL::Register, platform::web::Method::PostForm,
            {{"name", r.name}, {"nick", r.nick}, {"password", r.password}, {"kills", "0"}, {"deaths", "0"},
             {"score", "0"}, {"coins", std::to_string(r.coins)}, {"email", email},
             {"multiemail", r.sameEmailAllowed ? "1" : "0"}, {"emailVerification", r.verificationRequired ? "0" : "1"},
             {"uIP", r.ip}, {"hash", Hash(r.name + r.password, secret)}}};
}

// The first step hashes the e-mail address, while the second hashes the user name. Both carry the
// same key field, and "step" tells them apart at the shared endpoint.
Portek::Request Portek::ResetStep1(const std::string& name, const std::string& email, const std::string& key,
                                   const std::string& secret) {
    return {URL::ResetPassword, platform::web::Method::PostForm,
            {{"name", name}, {"email", email}, {"key", key}, {"step", "1"}, {"hash", Hash(email, secret)}}};
}

Portek::Request Portek::ResetStep2(const std::string& name, const std::string& password, const std::string& key,
                                   const std::string& secret) {
    return {URL::ResetPassword, platform::web::Method::PostForm,
            {{"name", name}, {"password", password}, {"step", "2"}, {"key", key}, {"hash", Hash(name, secret)}}};
}

Portek::Request Portek::ChangePassword(int id, const std::string& password, const std::string& newPassword,
                                       const std::string& secret) {
    // One string serves both the id field and the hash, so the two cannot differ in formatting.
    const std::string ids = std::to_string(id);
    return {URL::ChangePassword, platform::web::Method::PostForm,
            {{"id", ids}, {"password", password}, {"newpassword", newPassword}, {"hash", Hash(ids, secret)}}};
}

// AddData puts in the totals first, then the name, the operation number and the hash follow. "typ"
// selects the operation at the DataBase endpoint, so each builder that uses this endpoint has its
// own number.
Portek::Request Portek::SaveStatistics(const LoginUserInfo& user, const std::string& secret) {
    Request r{URL::DataBase, platform::web::Method::PostForm, {}};
    user.AddData(r.form);
    r.form.insert(r.form.end(), {{"name", user.LoginName}, {"typ", "1"}, {"hash", Hash(user.LoginName, secret)}});
    return r;
}

// Sends the seconds passed in under operation 3, apart from the totals in SaveStatistics, which do
// not include play time.
Portek::Request Portek::AddPlayTime(const std::string& name, int seconds, const std::string& secret) {
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"playTime", std::to_string(seconds)}, {"name", name}, {"typ", "3"}, {"hash", Hash(name, secret)}}};
}

Portek::Request Portek::ChangeNick(const std::string& name, const std::string& nick, const std::string& secret) {
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"name", name}, {"nick", nick}, {"typ", "4"}, {"hash", Hash(name, secret)}}};
}

Portek::Request Portek::SaveFriends(const std::string& name, const std::vector<std::string>& friends,
                                    const std::string& secret) {
    std::string line;
    // Joins with the '/' that SetFriends splits at: "ann" and "bob" become "ann/bob". A name must
    // not contain a slash, and an empty list gives an empty line.
    for (size_t i = 0; i < friends.size(); ++i) line += (i ? "/" : "") + friends[i];
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"name", name}, {"flist", line}, {"typ", "5"}, {"hash", Hash(name, secret)}}};
}

// The "name" field carries the account id here, not a login name, and the hash covers that same
// id. CoinPurchase and SaveValue do likewise.
Portek::Request Portek::SetCoins(int id, int coins, const std::string& secret) {
    const std::string ids = std::to_string(id);
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"coins", std::to_string(coins)}, {"name", ids}, {"typ", "6"}, {"hash", Hash(ids, secret)}}};
}

Portek::Request Portek::CoinPurchase(int id, const ORVO::Portek::CoinPurchaseData& data, const std::string& secret) {
    const std::string ids = std::to_string(id);
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"hash", Hash(ids, secret)}, {"typ", "7"}, {"name", ids}, {"data", data.ToJson()}}};
}

Portek::Request Portek::SaveValue(int id, const std::string& key, const std::string& value, const std::string& secret) {
    const std::string ids = std::to_string(id);
    return {URL::DataBase, platform::web::Method::PostForm,
            {{"hash", Hash(ids, secret)}, {"typ", "8"}, {"name", ids}, {"key", key}, {"data", value}}};
}

// Type 0 asks for the list without a name; BanPoll uses type 1 on the same endpoint and adds the
// name.
Portek::Request Portek::BanList() { return {URL::BanList, platform::web::Method::PostForm, {{"typ", "0"}}}; }

Portek::Request Portek::BanPoll(const std::string& name) {
    return {URL::BanList, platform::web::Method::PostForm, {{"typ", "1"}, {"name", name}}};
}

// The Ban endpoint serves three operations, chosen by "type": 1 bans, 2 lifts a ban and 3 sets a
// status. This field is spelled differently from the "typ" of the ban list.
Portek::Request Portek::BanUser(const std::string& name, const std::string& reason, const std::string& ip,
                                const std::string& secret) {
    return {URL::Ban, platform::web::Method::PostForm,
            {{"name", name}, {"reason", reason}, {"myIP", ip}, {"mBy", "Admin"}, {"type", "1"}, {"hash", Hash(name, secret)}}};
}

Portek::Request Portek::Unban(const std::string& name, const std::string& secret) {
    return {URL::Ban, platform::web::Method::PostForm,
            {{"name", name}, {"mBy", "Admin"}, {"type", "2"}, {"hash", Hash(name, secret)}}};
}

Portek::Request Portek::SetStatus(const std::string& name, int status, const std::string& secret) {
    return {URL::Ban, platform::web::Method::PostForm,
            {{"name", name}, {"status", std::to_string(status)}, {"type", "3"}, {"hash", Hash(name, secret)}}};
}

// Shares its endpoint with Statistics: type 2 needs a name, type 3 does not.
Portek::Request Portek::LookUpUser(const std::string& name) {
    return {URL::RequestUser, platform::web::Method::PostForm, {{"name", name}, {"type", "2"}}};
}

Portek::Request Portek::Statistics() { return {URL::RequestUser, platform::web::Method::PostForm, {{"type", "3"}}}; }

// Player tickets are keyed and hashed by nick name, not by login name or id. The Support endpoint
// uses types 1, 2 and 5 for the player's send, read and close.
Portek::Request Portek::SendTicket(const std::string& nick, const std::string& title, const std::string& content,
                                   const std::string& secret) {
    return {URL::Support, platform::web::Method::PostForm,
            {{"hash", Hash(nick, secret)}, {"name", nick}, {"title", title}, {"content", content}, {"type", "1"}}};
}

Portek::Request Portek::ReadMyTicket(const std::string& nick, const std::string& secret) {
    return {URL::Support, platform::web::Method::PostForm, {{"hash", Hash(nick, secret)}, {"name", nick}, {"type", "2"}}};
}

Portek::Request Portek::CloseTicket(const std::string& nick, int id, const std::string& secret) {
    return {URL::Support, platform::web::Method::PostForm,
            {{"hash", Hash(nick, secret)}, {"name", nick}, {"id", std::to_string(id)}, {"type", "5"}}};
}

// Listing and answering use the fixed name "dev" in place of a nick name. The hash is made from
// the same word, so both places must change together.
Portek::Request Portek::ListTickets(const std::string& secret) {
    return {URL::Support, platform::web::Method::PostForm, {{"hash", Hash("dev", secret)}, {"name", "dev"}, {"type", "3"}}};
}

Portek::Request Portek::AnswerTicket(int id, const std::string& reply, const std::string& secret) {
    return {URL::Support, platform::web::Method::PostForm,
            {{"hash", Hash("dev", secret)}, {"name", "dev"}, {"id", std::to_string(id)}, {"reply", reply}, {"type", "4"}}};
}

Portek::Request Portek::Ranking(int top) {
    return {URL::Ranking, platform::web::Method::PostForm, {{"top", std::to_string(top)}}};
}

Portek::Request Portek::ShopPurchase(const std::string& name, int id, int price, const std::string& line,
                                     const std::string& secret) {
    // The "coins" field holds the price of the purchase, not the player's balance, and the hash
    // covers the name only.
    return {URL::Shop, platform::web::Method::PostForm,
            {{"hash", Hash(name, secret)}, {"id", std::to_string(id)}, {"name", name}, {"coins", std::to_string(price)},
             {"line", line}}};
}
