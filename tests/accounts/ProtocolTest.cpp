// The web database's wire contract on the client side: URLs, hashes, the result wrapper,
// error codes, the login reply and every reply reader, the shop-data codec, and the
// helpers (integers, time text, character counts, the remembered-credential cipher).
#include <gtest/gtest.h>

#include "accounts/BadWordsChecker.h"
#include "accounts/PortekProtocol.h"
#include "accounts/kv_DataBaseUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace {

using URL = kv_GateholdDataBase::URLType;

// Every test starts from a reset engine and an empty log capture. Several tests assert on captured
// messages, and a line left over from an earlier test could satisfy them by accident.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
    }
};

// GetUrl does more than return a string: it writes the missing slash back into PhpHostPath. The
// first call therefore normalizes the host, and the calls of the table below start from a path
// that already ends in a slash and must not gain a second one.
TEST_F(ProtocolTest, UrlsGainTheSlashAndNameEveryScript) {
    kv_GateholdDataBase s;
    s.PhpHostPath = "https://db.example.com/portek";
    EXPECT_EQ(s.GetUrl(URL::Login), "https://db.example.com/portek/kv_Login.php");
    EXPECT_EQ(s.PhpHostPath, "https://db.example.com/portek/");
    // The last row casts a number that belongs to no script, so it checks the fallback: the URL is
    // still built, with "None" as the script name.
    const std::pair<URL, const char*> table[] = {
        {URL::Register, "kv_Register"}, {URL::DataBase, "kv_DataBase"}, {URL::Ranking, "kv_Ranking"},
        {URL::Init, "kv_Init"}, {URL::BanList, "kv_BanList"}, {URL::Ban, "kv_Ban"},
        {URL::ResetPassword, "kv_ResetPassword"}, {URL::ChangePassword, "kv_ChangePassword"},
        {URL::RequestUser, "kv_RequestUser"}, {URL::Support, "kv_Support"}, {URL::Creator, "kv_DatabaseCreator"},
        {URL::Clans, "kv_Clan"}, {URL::Shop, "kv_Shop"}, {static_cast<URL>(42), "None"}};
    for (const auto& [type, script] : table)
        EXPECT_EQ(s.GetUrl(type), std::string("https://db.example.com/portek/") + script + ".php");
    // Placed after the loop so that it covers all the URLs built so far. Even the "None" URL
    // counts as well formed, because only the host part differs in the failing cases below.
    EXPECT_FALSE(engine::Debug::CapturedContains("URL is not well formed"));
    // A plain http host, or none at all, is reported (and the transport refuses it).
    for (const char* host : {"http://db.example.com/", "", "not a url"}) {
        // Cleared for each host, or the message logged for the first one would satisfy the check
        // for the next two.
        engine::Debug::ClearCapture();
        kv_GateholdDataBase bad;
        bad.PhpHostPath = host;
        bad.GetUrl(URL::Login);
        EXPECT_TRUE(engine::Debug::CapturedContains(
            "URL is not well formed, please check if your php script have the same name and have assign the host path."))
            << host;
    }
}

// The request hash is the MD5 of the value followed directly by the secret, in lower case: "ab"
// and "c" give the digest of "abc". Md5Sum gives the same digest in upper case, so the two results
// can't be compared as text without folding the case.
TEST_F(ProtocolTest, HashesAreMd5OfValueAndSecretWithNonAsciiAsQuestionMarks) {
    EXPECT_EQ(kv_DataBaseUtils::Md5Sum("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(kv_DataBaseUtils::RequestHash("ab", "c"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(kv_DataBaseUtils::RequestHash("", ""), "d41d8cd98f00b204e9800998ecf8427e");
    // "é" (two bytes) and "😀" (four bytes) each enter the digest as one "?".
    EXPECT_EQ(kv_DataBaseUtils::RequestHash("\xC3\xA9", "x"), kv_DataBaseUtils::RequestHash("?", "x"));
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the \x80 escape. A four-byte character counts as one "?", not as two, which a count of
    // UTF-16 units would give.
    EXPECT_EQ(kv_DataBaseUtils::RequestHash("a\xF0\x9F\x98\x80" "b", ""), kv_DataBaseUtils::RequestHash("a?b", ""));
}

// The wrapper sorts a reply into three states. A transport failure or the 500 status is an Error
// whatever the body says; a body that begins with lower-case "success" is a Success; anything else
// is Unknown and is left to the caller to interpret.
TEST_F(ProtocolTest, PortekResultTable) {
    struct Case {
        bool networkError;
        long status;
        std::string body;
        PortekResult::Status state;
        std::string text;
    };
    // Text() removes the seven letters of "success" and nothing more, so "success 25" leaves " 25"
    // with its space; ToInt accepts such padding. In the other states the body comes back whole,
    // even the "success" that arrived with status 500. The word counts only at the very start, as
    // the "xxsuccess|a" row shows.
    const Case cases[] = {
        {false, 200, "success 25", PortekResult::Status::Success, " 25"},
        {false, 200, "success", PortekResult::Status::Success, ""},
        {false, 200, "Success 25", PortekResult::Status::Unknown, "Success 25"},
        {false, 200, "xxsuccess|a", PortekResult::Status::Unknown, "xxsuccess|a"},
        {false, 200, "ok", PortekResult::Status::Unknown, "ok"},
        {false, 500, "success", PortekResult::Status::Error, "success"},
        {true, 0, "", PortekResult::Status::Error, ""},
    };
    for (const Case& c : cases) {
        // The web result is filled in by hand, so the classification is tested without sending a
        // request.
        platform::web::WebResult w;
        w.networkError = c.networkError;
        w.status = c.status;
        w.body = c.body;
        const PortekResult r(w);
        EXPECT_EQ(r.resultState, c.state) << c.body;
        EXPECT_EQ(r.Text(), c.text) << c.body;
        // Unknown is not an error here: an error code such as "3" arrives with status 200, so
        // callers must look at the body as well as at isError().
        EXPECT_EQ(r.isError(), c.state == PortekResult::Status::Error);
    }
}

// Two fallbacks are kept apart. A number without a message, such as 10, is reported as an
// undefined code, while a body that can't be read as an int is quoted as an unknown error.
// 99999999999 falls in the second group because it exceeds the range of a 32-bit int.
TEST_F(ProtocolTest, ErrorCodesShowTheirMessages) {
    const std::pair<std::string, std::string> table[] = {
        {"1", "User with this name not exist"},
        {"2", "Password is incorrect!"},
        {"3", "User with this name already exist"},
        {"4", "Invalid email address please type a valid email."},
        {"5", "The email is already taken, please try new."},
        {"6", "Email can't be send."},
        {"7", "Your account is not active yet, verify your email to active."},
        {"8", "User not found, have you sign out?"},
        {"9", "User or email is not found, or they are not of the same account."},
        {"10", "Error code not define: 10"},
        {"12", "Error code not define: 12"},
        {"99999999999", "Unknown error: 99999999999"},
        {"oops", "Unknown error: oops"},
        {"", "Unknown error: "}};
    for (const auto& [body, message] : table) {
        // Starts as true so that the check also proves that ErrorMessage writes false for the
        // other codes, rather than leaving the caller's value alone.
        bool notActive = true;
        EXPECT_EQ(ORVO::Portek::ErrorMessage(body, &notActive), message);
        EXPECT_EQ(notActive, body == "7") << body;
    }
}

// Fields are found by position after splitting at "|", so empty ones must keep their place.
// Counting from 0, the friends are field 9, the coins 10, the address 11, the shop purchases 14
// and the metadata 15.
TEST_F(ProtocolTest, LoginReplyOfSixteenFields) {
    LoginUserInfo info;
    // Filled beforehand to show that an empty friends field leaves the existing list as it is
    // instead of clearing it.
    info.FriendList = {"old"};
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply("success|neo|Neo|3|4|50|3600|2|17||250|10.0.0.1|||0,5-2,1-|", info, error));
    EXPECT_EQ(info.LoginName, "neo");
    EXPECT_EQ(info.NickName, "Neo");
    EXPECT_EQ(info.Kills, 3);
    EXPECT_EQ(info.Deaths, 4);
    EXPECT_EQ(info.Score, 50);
    EXPECT_EQ(info.PlayTime, 3600);
    EXPECT_EQ(info.UserStatus, LoginUserInfo::Status::Moderator);
    EXPECT_EQ(info.ID, 17);
    EXPECT_EQ(info.FriendList, std::vector<std::string>{"old"}) << "an empty friends field keeps the list";
    EXPECT_EQ(info.Coins, 250);
    EXPECT_EQ(info.SavedIP, "10.0.0.1");
    // Each purchase is a type and an id closed by a dash, so "0,5-2,1-" reads as type 0 with id 5
    // and type 2 with id 1.
    EXPECT_EQ(info.ShopData.ShopPurchases, (std::vector<kv_ShopPurchase>{{0, 5}, {2, 1}}));
    EXPECT_EQ(info.metaData.rawData.ClassKit, 0);
    EXPECT_TRUE(info.metaData.rawData.WeaponsLoadouts.empty());

    LoginUserInfo friends;
    // A reply with odd values is still accepted: the kills field "x" reads as 0 and is logged,
    // status 9 falls back to a normal user, and the space before the JSON does no harm.
    ASSERT_TRUE(Portek::ReadLoginReply(
        R"(success|a|b|x|0|0|0|9|1|ann/bob|0|ip|||| {"rawData":{"WeaponsLoadouts":"ak","ClassKit":3}})", friends, error));
    EXPECT_EQ(friends.FriendList, (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(friends.Kills, 0) << "a number that is not one reads 0";
    EXPECT_TRUE(engine::Debug::CapturedContains("Can't parse this string: x"));
    EXPECT_EQ(friends.UserStatus, LoginUserInfo::Status::NormalUser) << "a status outside 0-3";
    EXPECT_EQ(friends.metaData.rawData.WeaponsLoadouts, "ak");
    EXPECT_EQ(friends.metaData.rawData.ClassKit, 3);

    // Failures: a short success reply, an error code, bad metadata.
    LoginUserInfo none;
    // Starting with "success" is not enough. A reply with too few fields is turned into an error
    // that quotes the whole body, and the user record stays unfilled, so a caller never sees half
    // a login.
    EXPECT_FALSE(Portek::ReadLoginReply("success|a|b|1", none, error));
    EXPECT_EQ(error, "Unknown error: success|a|b|1");
    EXPECT_TRUE(none.LoginName.empty());
    bool notActive = false;
    // Code 7 sets the extra flag, which lets the caller tell an unverified account from other
    // failures without comparing message texts.
    EXPECT_FALSE(Portek::ReadLoginReply("7", none, error, &notActive));
    EXPECT_TRUE(notActive);
    EXPECT_EQ(error, "Your account is not active yet, verify your email to active.");
    LoginUserInfo badMeta;
    // Here rawData is a number where an object is expected. The sign-in still succeeds with
    // default metadata and a log entry, so a damaged loadout can't lock a player out.
    ASSERT_TRUE(Portek::ReadLoginReply("success|a|b|0|0|0|0|0|1||0|ip||||{\"rawData\":7}", badMeta, error));
    EXPECT_EQ(badMeta.metaData.rawData.ClassKit, 0);
    EXPECT_TRUE(engine::Debug::CapturedContains("metadata is not readable"));
}

// Readers of a single record return no value when the reply has the wrong shape. Readers of lists
// drop each bad line and keep the rest, so one damaged row doesn't cost the whole list.
TEST_F(ProtocolTest, ReplyReadersSkipShortLinesAndKnowTheShapes) {
    EXPECT_FALSE(Portek::ReadInit("127.0.0.1"));
    const auto init = Portek::ReadInit("1.2.3.4|1.0");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->ip, "1.2.3.4");
    EXPECT_EQ(init->version, "1.0");

    // A banned user named "result" is still a ban line; the marker and short lines are not.
    const auto bans = Portek::ReadBanList("result\nresult|cheating|1.1.1.1|Admin\nshort|line\n\nbob|spam|2.2.2.2|Mod\r\n");
    ASSERT_TRUE(bans);
    // Of the lines sent, the bare "result" marker, the two-field line and the blank one are
    // dropped, which leaves two bans. The marker is told from a user of that name by its missing
    // fields.
    ASSERT_EQ(bans->size(), 2u);
    EXPECT_EQ((*bans)[0].User, "result");
    // The last line ends in \r\n, so this also checks that the carriage return doesn't stay on the
    // final field.
    EXPECT_EQ((*bans)[1].BannedBy, "Mod");
    // "empty" is a valid answer that yields a list without entries, while an unreadable body
    // yields no list. Callers can therefore tell "nobody is banned" from a failed request.
    EXPECT_TRUE(Portek::ReadBanList("empty").value().empty());
    EXPECT_FALSE(Portek::ReadBanList("nonsense"));

    // The marker must be the whole body. Searching for "009" anywhere would mistake a ranking that
    // holds the user a009 for an empty one.
    EXPECT_TRUE(Portek::IsEmptyRanking("009"));
    EXPECT_FALSE(Portek::IsEmptyRanking("a009|b|1|2|3|0"));
    // The two-field row is dropped, but a row with the right number of fields survives a bad
    // number: bob's kills "x" become 0. The last field is the status, where 1 stands for Admin.
    const auto rows = Portek::ReadRanking("a009|Ann|1|2|30|1\nbroken|line\nbob|Bob|x|0|10|0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].LoginName, "a009");
    EXPECT_EQ(rows[0].UserStatus, LoginUserInfo::Status::Admin);
    EXPECT_EQ(rows[1].Kills, 0);

    EXPECT_FALSE(Portek::ReadTicket("none"));
    EXPECT_FALSE(Portek::ReadTicket("reply|only"));
    const auto ticket = Portek::ReadTicket("reply|help me|on it|12");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->Message, "help me");
    EXPECT_EQ(ticket->Reply, "on it");
    EXPECT_EQ(ticket->ID, 12);
    // A list row has a title in front and the user's name at the end. The second good row has an
    // empty reply between its separators; that still counts as a field, so id 4 and "bob" stay in
    // their places.
    const auto list = Portek::ReadTicketList("T|m|r|3|ann\nbad|line\nT2|m2||4|bob");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].User, "bob");
    EXPECT_EQ(list[1].ID, 4);

    // The nick is the last of nine fields here, whereas the login reply has it right after the
    // login name, so the two replies can't share one set of positions.
    const auto user = Portek::ReadRequestedUser("success|neo|1|2|3|ip|1|60|Neo");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->NickName, "Neo");
    EXPECT_EQ(user->PlayTime, 60);
    EXPECT_FALSE(Portek::ReadRequestedUser("success|neo"));
    const auto stats = Portek::ReadStatistics("info|5|2|1|7200");
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->Registered, 5);
    EXPECT_EQ(stats->PlayTime, 7200);
    EXPECT_FALSE(Portek::ReadStatistics("info|5"));
}

TEST_F(ProtocolTest, ShopDataCodec) {
    const std::vector<kv_ShopPurchase> two{{0, 5}, {2, 1}};
    EXPECT_EQ(kv_ShopData::CompilePurchases(two), "0,5-2,1-");
    EXPECT_EQ(kv_ShopData::DecompilePurchases("0,5-2,1-"), two);
    EXPECT_TRUE(kv_ShopData::DecompilePurchases("").empty());
    EXPECT_EQ(kv_ShopData::CompilePurchases({}), "");
    EXPECT_EQ(kv_ShopData::DecompilePurchases("0,5--"), (std::vector<kv_ShopPurchase>{{0, 5}}));
    // Split at the dashes, this gives "7" without a comma, "x,1" without a numeric type, and
    // "3,9", which alone becomes a purchase.
    EXPECT_EQ(kv_ShopData::DecompilePurchases("7-x,1-3,9"), (std::vector<kv_ShopPurchase>{{3, 9}}))
        << "pieces without a comma or a number are skipped";
    EXPECT_TRUE(engine::Debug::CapturedContains("Skipped a shop purchase"));
    kv_ShopUserData user;
    // The purchases sit at index 14, so at least 15 fields are needed. With 14 the call reports
    // failure instead of reading past the end.
    EXPECT_FALSE(user.GetInfo(std::vector<std::string>(14)));
    std::vector<std::string> fields(15);
    fields[14] = "2,1-";
    ASSERT_TRUE(user.GetInfo(fields));
    EXPECT_TRUE(user.isItemPurchase(ShopItemType::PlayerSkin, 1));
    EXPECT_FALSE(user.isItemPurchase(ShopItemType::Weapon, 1)) << "type and id must both match";
    kv_ShopItemData item;
    item.Type = ShopItemType::PlayerSkin;
    item.ID = 1;
    EXPECT_TRUE(user.isItemPurchase(item));
    kv_ShopData::ShopVirtualCoins pack;
    // Without a text of its own, the pack formats its numeric price with two decimals. Once
    // priceString is set, it wins over the number.
    pack.Price = 4.99f;
    EXPECT_EQ(pack.PriceString(), "4.99");
    pack.priceString = "$4.99";
    EXPECT_EQ(pack.PriceString(), "$4.99");
}

// The builders only fill in a request; nothing is sent here. The forms are compared as ordered
// lists of name and value, so moving a field fails the test even if its content is unchanged.
TEST_F(ProtocolTest, RequestsCarryTheirFieldsInOrderWithTheirHashes) {
    using F = platform::web::Fields;
    const std::string s = "k";
    // Computes the expected proof with the test secret. Which value is hashed differs by request:
    // the name, the account id as text, the e-mail, or for a registration the name joined to the
    // password.
    auto h = [&](const std::string& v) { return kv_DataBaseUtils::RequestHash(v, s); };
    Portek::Registration reg{"neo", "Neo", "pw1234", "neo@x.io", 1000, true, false, "1.2.3.4"};
    EXPECT_EQ(Portek::Register(reg, s).form,
              (F{{"name", "neo"}, {"nick", "Neo"}, {"password", "pw1234"}, {"kills", "0"}, {"deaths", "0"},
                 {"score", "0"}, {"coins", "1000"}, {"email", "neo@x.io"}, {"multiemail", "0"},
                 {"emailVerification", "0"}, {"uIP", "1.2.3.4"}, {"hash", h("neopw1234")}}));
    // The flag is sent inverted: "0" when verification is required and "1" when it is not. Without
    // verification the e-mail field carries "none" instead of the address.
    reg.verificationRequired = false;
    EXPECT_EQ(Portek::Register(reg, s).form[7].second, "none");
    EXPECT_EQ(Portek::Register(reg, s).form[9].second, "1");
    // The two reset steps hash different values, the e-mail in the first and the name in the
    // second, so a proof made for one doesn't fit the other.
    EXPECT_EQ(Portek::ResetStep1("neo", "neo@x.io", "LS-abc", s).form,
              (F{{"name", "neo"}, {"email", "neo@x.io"}, {"key", "LS-abc"}, {"step", "1"}, {"hash", h("neo@x.io")}}));
    EXPECT_EQ(Portek::ResetStep2("neo", "new", "LS-abc", s).form,
              (F{{"name", "neo"}, {"password", "new"}, {"step", "2"}, {"key", "LS-abc"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::ChangePassword(7, "a", "b", s).form,
              (F{{"id", "7"}, {"password", "a"}, {"newpassword", "b"}, {"hash", h("7")}}));
    LoginUserInfo u;
    u.LoginName = "neo";
    u.Kills = 1;
    u.Deaths = 2;
    u.Score = 3;
    // In these saves "typ" selects the operation, while the ban, lookup and ticket requests call
    // their selector "type". The spelling is part of the contract and must not be unified on one
    // side only.
    EXPECT_EQ(Portek::SaveStatistics(u, s).form,
              (F{{"kills", "1"}, {"deaths", "2"}, {"score", "3"}, {"name", "neo"}, {"typ", "1"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::AddPlayTime("neo", 60, s).form, (F{{"playTime", "60"}, {"name", "neo"}, {"typ", "3"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::ChangeNick("neo", "N", s).form, (F{{"name", "neo"}, {"nick", "N"}, {"typ", "4"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::SaveFriends("neo", {"a", "b"}, s).form,
              (F{{"name", "neo"}, {"flist", "a/b"}, {"typ", "5"}, {"hash", h("neo")}}));
    // The requests for coins, purchases and single values put the numeric account id in the "name"
    // field and hash that id.
    EXPECT_EQ(Portek::SetCoins(7, 90, s).form, (F{{"coins", "90"}, {"name", "7"}, {"typ", "6"}, {"hash", h("7")}}));
    // The JSON is compared as text, so its key order matters: coins, productID, receipt, although
    // the product comes first in the initializer.
    EXPECT_EQ(Portek::CoinPurchase(7, {"p1", 50, "r"}, s).form,
              (F{{"hash", h("7")}, {"typ", "7"}, {"name", "7"}, {"data", R"({"coins":50,"productID":"p1","receipt":"r"})"}}));
    EXPECT_EQ(Portek::SaveValue(7, "meta", "{}", s).form,
              (F{{"hash", h("7")}, {"typ", "8"}, {"name", "7"}, {"key", "meta"}, {"data", "{}"}}));
    EXPECT_EQ(Portek::BanList().form, (F{{"typ", "0"}}));
    EXPECT_EQ(Portek::BanPoll("neo").form, (F{{"typ", "1"}, {"name", "neo"}}));
    EXPECT_EQ(Portek::BanUser("neo", "r", "ip", s).form,
              (F{{"name", "neo"}, {"reason", "r"}, {"myIP", "ip"}, {"mBy", "Admin"}, {"type", "1"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::Unban("neo", s).form, (F{{"name", "neo"}, {"mBy", "Admin"}, {"type", "2"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::SetStatus("neo", 2, s).form, (F{{"name", "neo"}, {"status", "2"}, {"type", "3"}, {"hash", h("neo")}}));
    EXPECT_EQ(Portek::LookUpUser("neo").form, (F{{"name", "neo"}, {"type", "2"}}));
    EXPECT_EQ(Portek::Statistics().form, (F{{"type", "3"}}));
    EXPECT_EQ(Portek::SendTicket("N", "t", "c", s).form,
              (F{{"hash", h("N")}, {"name", "N"}, {"title", "t"}, {"content", "c"}, {"type", "1"}}));
    EXPECT_EQ(Portek::ReadMyTicket("N", s).form, (F{{"hash", h("N")}, {"name", "N"}, {"type", "2"}}));
    EXPECT_EQ(Portek::CloseTicket("N", 4, s).form, (F{{"hash", h("N")}, {"name", "N"}, {"id", "4"}, {"type", "5"}}));
    // Listing and answering tickets go out under the fixed name "dev" and its hash, not under a
    // player's name.
    EXPECT_EQ(Portek::ListTickets(s).form, (F{{"hash", h("dev")}, {"name", "dev"}, {"type", "3"}}));
    EXPECT_EQ(Portek::AnswerTicket(4, "ok", s).form,
              (F{{"hash", h("dev")}, {"name", "dev"}, {"id", "4"}, {"reply", "ok"}, {"type", "4"}}));
    EXPECT_EQ(Portek::Ranking(100).form, (F{{"top", "100"}}));
    EXPECT_EQ(Portek::ShopPurchase("neo", 7, 30, "0,5-", s).form,
              (F{{"hash", h("neo")}, {"id", "7"}, {"name", "neo"}, {"coins", "30"}, {"line", "0,5-"}}));
    EXPECT_EQ(Portek::Init().method, platform::web::Method::Get);
    EXPECT_EQ(Portek::Login("a", "b").form, (F{{"name", "a"}, {"password", "b"}}));
}

// ToInt reads a whole number with optional spaces around it. Anything else, including "4x" with
// its valid start and a number too large for an int, gives 0, so a caller can't tell a bad field
// from a real zero except by the log.
TEST_F(ProtocolTest, HelpersParseCountAndFormat) {
    EXPECT_EQ(kv_DataBaseUtils::ToInt(""), 0);
    EXPECT_TRUE(engine::Debug::CapturedContains("Can't parse this string: "));
    EXPECT_EQ(kv_DataBaseUtils::ToInt(" 42 "), 42);
    EXPECT_EQ(kv_DataBaseUtils::ToInt("-5"), -5);
    EXPECT_EQ(kv_DataBaseUtils::ToInt("4x"), 0);
    EXPECT_EQ(kv_DataBaseUtils::ToInt("99999999999"), 0);
    // Whole days drop out of the hours, so 25 hours show as 01h. Seconds are cut off, not rounded:
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 01h:02m.
    EXPECT_EQ(kv_DataBaseUtils::TimeFormat(25 * 3600.f), "01h:00m");
    EXPECT_EQ(kv_DataBaseUtils::TimeFormat(59.f), "00h:00m");
    EXPECT_EQ(kv_DataBaseUtils::TimeFormat(3725.f), "01h:02m");
    EXPECT_EQ(kv_DataBaseUtils::CharCount("h\xC3\xA9llo"), 5u);
    // Cutting by characters keeps the two bytes of "é" together; taking the first two bytes
    // instead would leave half a character.
    EXPECT_EQ(kv_DataBaseUtils::FirstChars("h\xC3\xA9llo", 2), "h\xC3\xA9");
    EXPECT_EQ(kv_DataBaseUtils::FirstChars("abc", 5), "abc");
    const std::string key = kv_DataBaseUtils::GenerateKey(8);
    EXPECT_EQ(key.size(), 8u);
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    // Eight places with 62 possible characters give about 2 x 10^14 keys, so two equal keys in a
    // row would point to a generator that repeats itself.
    EXPECT_NE(key, kv_DataBaseUtils::GenerateKey(8));
}

TEST_F(ProtocolTest, CipherRoundTripsUtf16AndToleratesSpacesForPlus) {
    const std::string material = kv_DataBaseUtils::LegacyKey("secret");
    ASSERT_EQ(material.size(), 48u);
    EXPECT_EQ(kv_DataBaseUtils::EncryptWith("", material), "");
    for (const std::string& text : std::vector<std::string>{"neo:pass:with:colons", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", std::string(100, 'x')}) {
        std::string sealed = kv_DataBaseUtils::EncryptWith(text, material);
        ASSERT_FALSE(sealed.empty());
        // Form decoding turns "+" into a space. Base64 has no space in its alphabet, so the reader
        // can safely map it back before decoding.
        for (char& c : sealed)
            if (c == '+') c = ' ';
        // The fallback "?" makes a failed decryption show up as an ordinary mismatch instead of an
        // exception.
        EXPECT_EQ(kv_DataBaseUtils::DecryptWith(sealed, material).value_or("?"), text);
    }
    EXPECT_FALSE(kv_DataBaseUtils::DecryptWith("not base64!", material));
    // A different key must yield no value, not scrambled text, since a caller would otherwise take
    // the result for real credentials.
    EXPECT_FALSE(kv_DataBaseUtils::DecryptWith(kv_DataBaseUtils::EncryptWith("x", material), kv_DataBaseUtils::LegacyKey("other")));
}

// The list is split at line feeds, carriage returns are removed and words are lower-cased. Names
// are split at spaces and each piece is looked up whole.
TEST_F(ProtocolTest, WordFilterMatchesWholeLowerCasedWords) {
    BadWordsChecker::InitializeFromText("Darn\r\nheck\n");
    EXPECT_TRUE(BadWordsChecker::_badWords().count("darn"));
    EXPECT_TRUE(BadWordsChecker::_badWords().count("")) << "a final line feed adds the empty word";
    struct Case {
        const char* name;
        bool legit;
    };
    // The empty word makes the spacing cases fail: two spaces in a row, or one at either end,
    // produce an empty piece that is in the list. "darn!" and "darnation" pass because neither
    // piece equals a listed word.
    const Case cases[] = {{"good player", true},  {"DARN it", false},   {"darn!", true},     {"darnation", true},
                          {"two  spaces", false}, {" leading", false},  {"trailing ", false}, {"HeCk", false}};
    for (const Case& c : cases) EXPECT_EQ(BadWordsChecker::IsLegitInput(c.name), c.legit) << c.name;
    BadWordsChecker::Initialize("no-such-word-list");
    EXPECT_TRUE(engine::Debug::CapturedContains("is missing"));
    engine::Engine::Reset();
    EXPECT_TRUE(BadWordsChecker::IsLegitInput("darn")) << "an empty filter lets every name pass";
}

// FilterName answers true for a name to be refused, the opposite sense of IsLegitInput, and it
// finds a word inside a longer name in any case. Every text contains the empty string, so an empty
// filter entry has to be skipped or "good" would be refused too.
TEST_F(ProtocolTest, NickFilterSkipsEmptyWords) {
    kv_GateholdDataBase s;
    s.UserNameFilters = {"", "Bad"};
    EXPECT_TRUE(s.FilterName("xxBADxx"));
    EXPECT_FALSE(s.FilterName("good"));
}

} // namespace
