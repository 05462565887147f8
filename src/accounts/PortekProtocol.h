#pragma once
// The web database's wire contract: the requests (script, form fields in order, the
// "hash" proof), the result wrapper of a POST, the numeric error codes, and every reply
// reader. Readers never trust a reply: short lines and fields are skipped or reported,
// numbers parse without throwing.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "accounts/kv_GateholdDataBase.h"
#include "accounts/kv_ShopData.h"
#include "engine/Color.h"
#include "platform/web/WebRequests.h"

namespace ORVO::Portek {

enum class LoginErrorCode {
    UserNotExist = 1, PasswordIncorrect, UserAlreadyRegister, InvalidEmail, EmailExist, EmailNotSend, NotActive,
    UserNotFound, UserAndEmailNotFound, NoUserInRanking
};

// The message a failed sign-in, registration, reset or change reply shows: a code's own
// message, "Error code not define: <body>" for another integer, "Unknown error: <body>"
// otherwise. `notActive` is set for code 7.
std::string ErrorMessage(const std::string& body, bool* notActive = nullptr);

struct CoinPurchaseData {
    std::string productID;
    int coins = 0;
    std::string receipt;
    std::string ToJson() const;
};

} // namespace ORVO::Portek

// The result of a POST: Success when the body starts with "success", Error on a network
// or HTTP failure, else Unknown.
class PortekResult {
public:
    enum class Status { Success = 0, Error = 1, Unknown = 2 };

    platform::web::WebResult WWW;
    Status resultState = Status::Unknown;

    PortekResult() = default;
    explicit PortekResult(platform::web::WebResult request);
    void Build();
    // The body without its leading "success" when it has one, else the whole body.
    const std::string& Text() const { return text_; }
    bool isEqual(const std::string& txt) const { return text_.find(txt) != std::string::npos; }
    bool isError() const { return resultState == Status::Error; }
    void Print() const;
    void PrintError() const;
    // Text() read as JSON; none (logged) when it is not JSON.
    std::optional<nlohmann::json> FromJson() const;

private:
    std::string text_;
};

class kv_UserMetaData {
public:
    struct RawData {
        std::string WeaponsLoadouts;
        int ClassKit = 0;
    };
    RawData rawData;

    std::string ToString() const;
    // The record of a metadata JSON; the default record (and a warning) when it is not one.
    static kv_UserMetaData FromJson(const std::string& text);
};

class LoginUserInfo {
public:
    enum class Status { NormalUser = 0, Admin = 1, Moderator = 2, Banned = 3 };

    std::string LoginName;
    std::string NickName;
    int ID = 0;
    int Kills = 0;
    int Deaths = 0;
    int Score = 0;
    int Coins = 0;
    int PlayTime = 0;
    std::string IP;
    std::string SavedIP;
    kv_UserMetaData metaData;
    std::vector<std::string> FriendList;
    Status UserStatus = Status::NormalUser;
    kv_ShopUserData ShopData;

    static constexpr size_t kLoginFields = 16;

    // Fills the record from a split login reply of at least 16 fields (false otherwise,
    // nothing changed).
    bool ParseFullData(const std::vector<std::string>& data);
    platform::web::Fields& AddData(platform::web::Fields& form) const;
    void SetNewData(int score, int kills, int deaths);
    void SetFriends(const std::string& line);
    bool IsStaff() const { return UserStatus == Status::Admin || UserStatus == Status::Moderator; }
};

namespace Portek {

std::vector<std::string> Split(const std::string& text, char separator);

// A login reply: true with the record filled on success; false with `error` the message
// to show (a failure code's text, or "Unknown error: <body>" for a short success reply).
bool ReadLoginReply(const std::string& body, LoginUserInfo& info, std::string& error, bool* notActive = nullptr);

// The start-up check: the client's address and the game version; none without a "|".
struct InitReply {
    std::string ip;
    std::string version;
};
std::optional<InitReply> ReadInit(const std::string& body);

struct BanUserInfo {
    std::string User;
    std::string Reason;
    std::string IP;
    std::string BannedBy = "None";
};
// The ban list: none when the body is neither a list (contains "result") nor "empty".
// A line is a ban when it has the four fields; the "result" marker and other lines are not.
std::optional<std::vector<BanUserInfo>> ReadBanList(const std::string& body);

struct RankingRow {
    std::string LoginName, NickName;
    int Kills = 0, Deaths = 0, Score = 0;
    LoginUserInfo::Status UserStatus = LoginUserInfo::Status::NormalUser;
};
// True for the ranking's "nobody registered" answer (the code alone).
bool IsEmptyRanking(const std::string& body);
std::vector<RankingRow> ReadRanking(const std::string& body);

struct TicketReply {
    std::string Message, Reply;
    int ID = 0;
};
// The user's open ticket; none for any other body.
std::optional<TicketReply> ReadTicket(const std::string& body);

struct TicketRow {
    std::string Title, Message, Reply, User;
    int ID = 0;
};
std::vector<TicketRow> ReadTicketList(const std::string& body);

struct RequestedUser {
    std::string LoginName, IP, NickName;
    int Kills = 0, Deaths = 0, Score = 0, PlayTime = 0;
    LoginUserInfo::Status UserStatus = LoginUserInfo::Status::NormalUser;
};
std::optional<RequestedUser> ReadRequestedUser(const std::string& body);

struct DataBaseStatistics {
    int Registered = 0, LastPlayers = 0, Banned = 0, PlayTime = 0;
};
std::optional<DataBaseStatistics> ReadStatistics(const std::string& body);

// A user status read from a reply: 0 to 3, anything else a normal user (with a warning).
LoginUserInfo::Status ToStatus(const std::string& text);

// ---------------------------------------------------------------- requests
// Each request names its script and carries its fields in order. The hashes use `secret`.
struct Request {
    kv_GateholdDataBase::URLType script;
    platform::web::Method method = platform::web::Method::PostForm;
    platform::web::Fields form;
};

Request Init();
Request Login(const std::string& name, const std::string& password);
struct Registration {
    std::string name, nick, password, email;
    int coins = 0;
    bool verificationRequired = true;
    bool sameEmailAllowed = false;
    std::string ip;
};
Request Register(const Registration& r, const std::string& secret);
Request ResetStep1(const std::string& name, const std::string& email, const std::string& key, const std::string& secret);
Request ResetStep2(const std::string& name, const std::string& password, const std::string& key, const std::string& secret);
Request ChangePassword(int id, const std::string& password, const std::string& newPassword, const std::string& secret);
Request SaveStatistics(const LoginUserInfo& user, const std::string& secret);
Request AddPlayTime(const std::string& name, int seconds, const std::string& secret);
Request ChangeNick(const std::string& name, const std::string& nick, const std::string& secret);
Request SaveFriends(const std::string& name, const std::vector<std::string>& friends, const std::string& secret);
Request SetCoins(int id, int coins, const std::string& secret);
Request CoinPurchase(int id, const ORVO::Portek::CoinPurchaseData& data, const std::string& secret);
Request SaveValue(int id, const std::string& key, const std::string& value, const std::string& secret);
Request BanList();
Request BanPoll(const std::string& name);
Request BanUser(const std::string& name, const std::string& reason, const std::string& ip, const std::string& secret);
Request Unban(const std::string& name, const std::string& secret);
Request SetStatus(const std::string& name, int status, const std::string& secret);
Request LookUpUser(const std::string& name);
Request Statistics();
Request SendTicket(const std::string& nick, const std::string& title, const std::string& content, const std::string& secret);
Request ReadMyTicket(const std::string& nick, const std::string& secret);
Request CloseTicket(const std::string& nick, int id, const std::string& secret);
Request ListTickets(const std::string& secret);
Request AnswerTicket(int id, const std::string& reply, const std::string& secret);
Request Ranking(int top);
Request ShopPurchase(const std::string& name, int id, int price, const std::string& line, const std::string& secret);

} // namespace Portek
