// The embedded web database over loopback, through the game's own requests: registration,
// verification mail, sign-in, errors, reset in two steps, password change, the saves, bans,
// tickets, ranking and shop; and the account client's saves, coins and ban poll.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include <sqlite3.h>

#include "accounts/PortekProtocol.h"
#include "accounts/kv_DataBaseUtils.h"
#include "engine/Time.h"
#include "accounts/AccountsTestSupport.h"

namespace {

using accounts_test::kSecret;
namespace fs = std::filesystem;

// Most tests here follow one path: a Portek builder makes the request, Fetch carries it to the
// embedded server, and the raw body or a Portek reader gives the value to check. Calls to
// web->Handle go straight to a handler, for requests the builders would not produce.
class WebDatabaseTest : public accounts_test::WebDbFixture {};

// The steps depend on each other: the account made first causes both conflicts, stays locked until
// its mail link is opened, and only then can tell a wrong password from a right one.
TEST_F(WebDatabaseTest, RegistrationVerificationAndSignInOverLoopback) {
    const PortekResult init = Fetch(Portek::Init());
    EXPECT_EQ(init.WWW.body, "127.0.0.1|1.0");
    Portek::Registration reg{"neo", "Neo", "secret1", "neo@example.com", 500, true, false, "127.0.0.1"};
    EXPECT_EQ(Fetch(Portek::Register(reg, kSecret)).WWW.body, "success");
    EXPECT_EQ(Fetch(Portek::Register(reg, kSecret)).WWW.body, "3") << "the name is taken";
    Portek::Registration same = reg;
    // Only the name changes, so the refusal can come from the e-mail alone. With the old name the
    // answer would be 3 again.
    same.name = "neo2";
    EXPECT_EQ(Fetch(Portek::Register(same, kSecret)).WWW.body, "5") << "the e-mail is taken";
    EXPECT_EQ(Fetch(Portek::Login("neo", "secret1")).WWW.body, "7") << "not verified yet";
    // The mail's link activates the account.
    const auto mails = web->Mailbox("neo@example.com");
    // Exactly one mail also shows that the two refused registrations sent none.
    ASSERT_EQ(mails.size(), 1u);
    std::smatch link;
    // The port varies from run to run, so it is matched as digits. The first group holds the
    // complete link, which is then opened as a player would open it.
    ASSERT_TRUE(std::regex_search(mails[0].body, link, std::regex("(http://127\\.0\\.0\\.1:[0-9]+/kv_Verify\\.php\\?token=[0-9a-f]+)")));
    platform::web::WebRequest open;
    open.url = link[1];
    // The link is plain http, which has to be allowed explicitly for this request.
    open.allowPlainHttpLoopback = true;
    std::optional<platform::web::WebResult> opened;
    // The answer arrives through a callback, so it is kept in an optional and Until waits for it
    // to be filled.
    platform::web::WebRequests::Get().Send(open, [&](const platform::web::WebResult& r) { opened = r; });
    ASSERT_TRUE(Until([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->status, 200);
    EXPECT_EQ(Fetch(Portek::Login("neo", "wrong")).WWW.body, "2");
    EXPECT_EQ(Fetch(Portek::Login("nobody", "x")).WWW.body, "1");
    LoginUserInfo info;
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, info, error)) << error;
    EXPECT_EQ(info.NickName, "Neo");
    EXPECT_EQ(info.Coins, 500);
    // A wrong proof is refused before anything is stored.
    Portek::Registration forged = reg;
    forged.name = "mallory";
    // The form is valid except for its hash, which is made with another secret. The server answers
    // 403, and the login afterwards says 1, unknown user, which proves that no account was left
    // behind.
    const PortekResult refused = Fetch(Portek::Register(forged, "not-the-secret"));
    EXPECT_EQ(refused.WWW.status, 403);
    EXPECT_TRUE(refused.isError());
    EXPECT_EQ(Fetch(Portek::Login("mallory", "secret1")).WWW.body, "1");
}

// Both users get the same password on purpose: without a salt of their own, their stored hashes
// would be equal.
TEST_F(WebDatabaseTest, PasswordsAreSaltedHashesAtRest) {
    RegisterUser("neo", "hunter22");
    RegisterUser("ann", "hunter22");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / platform::webdb::WebDatabase::kFileName).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // hex() turns the stored hash into printable text, so that it can be read as a C string even
    // if it contains zero bytes.
    sqlite3_prepare_v2(db, "SELECT hex(pw_hash) FROM users ORDER BY id", -1, &st, nullptr);
    std::vector<std::string> hashes;
    while (sqlite3_step(st) == SQLITE_ROW) hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_NE(hashes[0], hashes[1]) << "one salt each";
    // Searching the raw bytes of the file covers every column and not just the hash, so a password
    // written to another place in it would be found as well.
    std::ifstream file(dir / platform::webdb::WebDatabase::kFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.find("hunter22"), std::string::npos);
}

// Asking for a second key replaces the first, and a key works for one password change. The order
// of the attempts matters, since each relies on the key state left by the one before.
TEST_F(WebDatabaseTest, ResetInTwoStepsAndPasswordChange) {
    RegisterUser("neo", "oldpass", "neo@example.com");
    web->Handle("kv_Verify", "GET", {{"token", ""}}, "127.0.0.1");
    // The name exists but the address is not its own; both must belong to the same account,
    // otherwise the answer is 9.
    EXPECT_EQ(Fetch(Portek::ResetStep1("neo", "other@example.com", "LS-AAAA", kSecret)).WWW.body, "9");
    EXPECT_EQ(Fetch(Portek::ResetStep1("neo", "neo@example.com", "LS-AAAA", kSecret)).WWW.body, "success");
    EXPECT_EQ(Fetch(Portek::ResetStep1("neo", "neo@example.com", "LS-BBBB", kSecret)).WWW.body, "success");
    const auto mails = web->Mailbox("neo@example.com");
    // One mail comes from the registration and one from each accepted reset request; the newest is
    // last and must carry the second key.
    ASSERT_GE(mails.size(), 3u);
    EXPECT_NE(mails.back().body.find("LS-BBBB"), std::string::npos);
    // Tried before the valid key, so the next line also shows that a failed attempt doesn't use up
    // the key that still counts.
    EXPECT_EQ(Fetch(Portek::ResetStep2("neo", "newpass", "LS-AAAA", kSecret)).WWW.body, "9") << "an earlier key is refused";
    EXPECT_EQ(Fetch(Portek::ResetStep2("neo", "newpass", "LS-BBBB", kSecret)).WWW.body, "success");
    EXPECT_EQ(Fetch(Portek::ResetStep2("neo", "again", "LS-BBBB", kSecret)).WWW.body, "9") << "a key is used once";
    // The reset account still waits for its verification; activate it to sign in.
    sqlite3* db = nullptr;
    sqlite3_open((dir / platform::webdb::WebDatabase::kFileName).c_str(), &db);
    // The flag is set in the database file, past the server, and the login below succeeds, so the
    // server sees changes made from outside while it runs.
    sqlite3_exec(db, "UPDATE users SET active = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    LoginUserInfo info;
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "newpass")).WWW.body, info, error)) << error;
    // The current password has to match first (2), and an id without an account gives 8. After the
    // change the previous password is refused with 2.
    EXPECT_EQ(Fetch(Portek::ChangePassword(info.ID, "wrong", "third", kSecret)).WWW.body, "2");
    EXPECT_EQ(Fetch(Portek::ChangePassword(info.ID, "newpass", "third", kSecret)).WWW.body, "success");
    EXPECT_EQ(Fetch(Portek::Login("neo", "newpass")).WWW.body, "2");
    EXPECT_EQ(Fetch(Portek::ChangePassword(999, "x", "y", kSecret)).WWW.body, "8");
}

TEST_F(WebDatabaseTest, BansTicketsRankingAndShop) {
    // The markers for an empty ranking and an empty ban list can be seen only before users and
    // bans exist, so these checks come first.
    EXPECT_EQ(Fetch(Portek::Ranking(10)).WWW.body, "009");
    EXPECT_EQ(Fetch(Portek::BanList()).WWW.body, "empty");
    RegisterUser("neo", "secret1");
    RegisterUser("ann", "secret1");
    EXPECT_EQ(Fetch(Portek::BanUser("ann", "cheating", "9.9.9.9", kSecret)).WWW.body, "success");
    const auto bans = Portek::ReadBanList(Fetch(Portek::BanList()).WWW.body);
    ASSERT_TRUE(bans && bans->size() == 1);
    EXPECT_EQ((*bans)[0].User, "ann");
    EXPECT_EQ((*bans)[0].IP, "9.9.9.9");
    EXPECT_EQ(Fetch(Portek::BanPoll("ann")).WWW.body, "yes");
    EXPECT_EQ(Fetch(Portek::BanPoll("neo")).WWW.body, "no");
    EXPECT_EQ(Fetch(Portek::Unban("ann", kSecret)).WWW.body, "success");
    // This request answers "update" instead of "success", so PortekResult would class it as
    // Unknown; the body itself must be compared.
    EXPECT_EQ(Fetch(Portek::SetStatus("neo", 1, kSecret)).WWW.body, "update");
    // Status 7 lies outside the range 0-3 and is refused. The lookup below still finds Admin, so
    // the earlier value was kept.
    EXPECT_EQ(Fetch(Portek::SetStatus("neo", 7, kSecret)).WWW.status, 400);
    const auto user = Portek::ReadRequestedUser(Fetch(Portek::LookUpUser("neo")).WWW.body);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->UserStatus, LoginUserInfo::Status::Admin);
    EXPECT_EQ(Portek::ReadStatistics(Fetch(Portek::Statistics()).WWW.body).value().Registered, 2);
    EXPECT_EQ(Portek::ReadRanking(Fetch(Portek::Ranking(10)).WWW.body).size(), 2u);

    EXPECT_EQ(Fetch(Portek::ReadMyTicket("neoNick", kSecret)).WWW.body, "none");
    // The apostrophe in the text is useful here: it would end the string early in an SQL statement
    // pasted together from the fields.
    EXPECT_EQ(Fetch(Portek::SendTicket("neoNick", "Help", "I can't find the shop", kSecret)).WWW.body, "success");
    auto ticket = Portek::ReadTicket(Fetch(Portek::ReadMyTicket("neoNick", kSecret)).WWW.body);
    ASSERT_TRUE(ticket);
    // A ticket without an answer is still a full reply with an empty field, which differs from
    // "none", where no ticket exists.
    EXPECT_EQ(ticket->Reply, "");
    const auto list = Portek::ReadTicketList(Fetch(Portek::ListTickets(kSecret)).WWW.body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Fetch(Portek::AnswerTicket(list[0].ID, "Top left", kSecret)).WWW.body, "success");
    ticket = Portek::ReadTicket(Fetch(Portek::ReadMyTicket("neoNick", kSecret)).WWW.body);
    EXPECT_EQ(ticket.value().Reply, "Top left");
    EXPECT_EQ(Fetch(Portek::CloseTicket("neoNick", ticket->ID, kSecret)).WWW.body, "success");

    LoginUserInfo info;
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, info, error));
    EXPECT_EQ(Fetch(Portek::ShopPurchase("neo", info.ID, 300, "0,5-", kSecret)).WWW.body, "done");
    // The account held 1000 coins, so the first purchase leaves 700 and a price of 5000 is
    // refused. The refusal must change nothing, which the fresh login below confirms with 700
    // coins.
    EXPECT_EQ(Fetch(Portek::ShopPurchase("neo", info.ID, 5000, "0,5-2,1-", kSecret)).WWW.body, "not enough coins");
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, info, error));
    EXPECT_EQ(info.Coins, 700);
    EXPECT_TRUE(info.ShopData.isItemPurchase(ShopItemType::Weapon, 5));
}

// ---------------------------------------------------------------- account client

TEST_F(WebDatabaseTest, AccountClientSavesWhenSignedInOnly) {
    RegisterUser("neo", "secret1");
    auto* guest = engine::CreateGameObject("Guest")->AddComponent<kv_DataBase>();
    guest->SetGuest();
    EXPECT_FALSE(guest->SaveData(10, 1, 0));
    EXPECT_FALSE(guest->SubtractCoins(1));
    // Left empty at first, so that a callback made with false can be told from one never made. No
    // frame runs before the checks, so a guest gets the refusal at once, within the call.
    std::optional<bool> valueSaved, purchased;
    guest->SaveValue("k", "v", [&](bool ok) { valueSaved = ok; });
    guest->SetCoinPurchase({"p", 10, "r"}, [&](bool ok) { purchased = ok; });
    EXPECT_EQ(valueSaved, false);
    EXPECT_EQ(purchased, false);
    EXPECT_EQ(platform::web::WebRequests::Get().InFlight(), 0u) << "a guest sends nothing";
    engine::Component::Destroy(guest->gameObject());
    engine::Engine::Get().Step(1.f / 60.f);

    kv_DataBase* db = SignedInClient("neo", "secret1");
    // After a sign-in, the token check accepts only the password used for it; an empty string
    // doesn't count as a match.
    EXPECT_TRUE(db->CheckAccessToken("secret1"));
    EXPECT_FALSE(db->CheckAccessToken(""));
    EXPECT_FALSE(db->CheckAccessToken("secret2"));
    // Two statistics saves in a frame send one request.
    EXPECT_TRUE(db->SaveData(10, 2, 1));
    EXPECT_TRUE(db->SaveData(5, 1, 0));
    // The second call returned true as well, so that result doesn't mean that its values will be
    // stored. The arguments are score, kills and deaths, and the login further down finds the
    // first call's 10 and 2.
    EXPECT_EQ(platform::web::WebRequests::Get().InFlight(), 1u);
    ASSERT_TRUE(Until([&] { return !db->isSavingData; }));
    EXPECT_FALSE(db->IsRunningTask());
    // Two spends in a row are both kept; one past the balance is refused.
    db->SaveNewCoins(0);
    EXPECT_TRUE(db->SubtractCoins(300));
    EXPECT_TRUE(db->SubtractCoins(200));
    // Spends that wait for an answer already count: of 1000 coins, 300 and 200 are reserved, which
    // leaves 500, so 501 is refused before the server has replied.
    EXPECT_FALSE(db->SubtractCoins(501));
    ASSERT_TRUE(Until([&] { return db->LocalUser.Coins == 500; }));
    // Spending exactly the remaining balance is allowed and brings it to 0.
    EXPECT_TRUE(db->SubtractCoins(500));
    ASSERT_TRUE(Until([&] { return db->LocalUser.Coins == 0; }));
    // Still false from the guest's attempt; without the reset the wait below would end at once on
    // the old value.
    purchased.reset();
    db->SetCoinPurchase({"pack", 120, "receipt-1"}, [&](bool ok) { purchased = ok; });
    ASSERT_TRUE(Until([&] { return purchased.has_value(); }));
    EXPECT_TRUE(*purchased);
    // The purchase adds to the balance, which was 0 after the last spend, so the new total is 120.
    EXPECT_EQ(db->LocalUser.Coins, 120);
    db->LocalUser.metaData.rawData.ClassKit = 4;
    valueSaved.reset();
    db->SaveUserMetaData([&](bool ok) { valueSaved = ok; });
    ASSERT_TRUE(Until([&] { return valueSaved.has_value(); }));
    EXPECT_TRUE(*valueSaved);
    LoginUserInfo back;
    std::string error;
    // Read back through a new login, so the checks below see what the server stored and not the
    // client's own copy.
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, back, error));
    // The second save of the frame was dropped while the first was on the wire.
    EXPECT_EQ(back.Kills, 2);
    EXPECT_EQ(back.Score, 10);
    EXPECT_EQ(back.Coins, 120);
    EXPECT_EQ(back.metaData.rawData.ClassKit, 4);
    // Signed out: no save is sent until the next sign-in.
    db->SignOut();
    EXPECT_FALSE(db->SaveData(1, 1, 1));
    // Signing out also forgets the access token, so a password that was right a moment ago is no
    // longer accepted, and the ban poll is cancelled.
    EXPECT_FALSE(db->CheckAccessToken("secret1"));
    EXPECT_FALSE(db->IsInvoking("BanComprobation"));
}

// A refused purchase has no total to read. Since ToInt gives 0 for text that isn't a number,
// taking such a reply as the balance would wipe out the player's coins.
TEST_F(WebDatabaseTest, ACoinPurchaseReplyWithoutATotalKeepsTheBalance) {
    RegisterUser("neo", "secret1");
    kv_DataBase* db = SignedInClient("neo", "secret1");
    const int before = db->LocalUser.Coins;
    std::optional<bool> purchased;
    db->SetCoinPurchase({"pack", 10, ""}, [&](bool ok) { purchased = ok; }); // refused by the server: no receipt
    ASSERT_TRUE(Until([&] { return purchased.has_value(); }));
    EXPECT_FALSE(*purchased);
    EXPECT_EQ(db->LocalUser.Coins, before);
}

TEST_F(WebDatabaseTest, PlayTimeIsCountedOnce) {
    RegisterUser("neo", "secret1");
    kv_DataBase* db = SignedInClient("neo", "secret1");
    engine::Engine::Get().Run(1.f, 0.5f);
    db->RecordTime();
    // Half a second over: the real-time clock is a float far from zero after the sign-in's
    // frames, and whole seconds are counted down.
    engine::Engine::Get().Run(30.5f, 0.5f);
    // Taken before the first save is sent, so that the waiting time measured later includes every
    // frame stepped since then.
    const float firstSave = engine::Time::realtimeSinceStartup();
    db->StopAndSaveTime();
    ASSERT_TRUE(Until([&] { return !db->IsRunningTask(); }));
    const int first = db->LocalUser.PlayTime;
    EXPECT_GE(first, 30);
    // Waiting on the first answer steps frames for as long as the server takes, so the second
    // save may count those; sending the first span again would add 30 more.
    const float waited = engine::Time::realtimeSinceStartup() - firstSave;
    db->StopAndSaveTime();
    ASSERT_TRUE(Until([&] { return !db->IsRunningTask(); }));
    // With 30 seconds saved first and 2.4 seconds of waiting, the total may reach 32 at most;
    // sending the first span again would bring it to 60 or more.
    EXPECT_LE(db->LocalUser.PlayTime, first + static_cast<int>(waited)) << "the recorded span is not sent again";
    // Guards the check above: after a wait of 30 seconds or longer, its upper bound would be wide
    // enough to let a repeated span through.
    EXPECT_LT(waited, 30.f) << "the first answer came too late for this check to tell";
}

TEST_F(WebDatabaseTest, TheBanPollSignsABannedUserOutOnce) {
    RegisterUser("neo", "secret1");
    // Has to be set before the sign-in, because that is when the poll is started with its
    // interval.
    settings->CheckBanEach = 1;
    kv_DataBase* db = SignedInClient("neo", "secret1");
    EXPECT_TRUE(db->IsInvoking("BanComprobation"));
    // A second login call on a client already signed in must leave the poll running and must not
    // stop it.
    db->OnLogin(db->LocalUser, "secret1");
    EXPECT_TRUE(db->IsInvoking("BanComprobation")) << "started once";
    ASSERT_EQ(Direct(Portek::BanUser("neo", "spam", "1.1.1.1", kSecret)).body, "success");
    // The client isn't told about the ban directly. It learns of it from its own next poll, then
    // logs the message, signs out and cancels the poll.
    ASSERT_TRUE(Until([&] { return !db->isLogged(); }));
    EXPECT_TRUE(engine::Debug::CapturedContains("You're banned"));
    EXPECT_FALSE(db->IsInvoking("BanComprobation"));
}

TEST_F(WebDatabaseTest, ThePollStopsOnAnError) {
    RegisterUser("neo", "secret1");
    settings->CheckBanEach = 1;
    kv_DataBase* db = SignedInClient("neo", "secret1");
    // With the server stopped, the next poll fails. The poll then ends, but the user stays signed
    // in: a lost connection is not a ban.
    web->Stop();
    ASSERT_TRUE(Until([&] { return !db->IsInvoking("BanComprobation"); }));
    EXPECT_TRUE(db->isLogged());
}

TEST_F(WebDatabaseTest, RememberedCredentialsUseThePerInstallKey) {
    // The colons inside the password part must survive, since the text is stored and returned as a
    // whole.
    settings->SetRememberCredentials("neo:pa:ss");
    EXPECT_EQ(settings->RememberCredentials(), "neo:pa:ss");
    const auto key = dir / kv_DataBaseUtils::kInstallKeyFile;
    ASSERT_TRUE(fs::exists(key));
    // The key file may be read and written by its owner alone. The mask drops bits outside the
    // ordinary permissions before the comparison.
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(platform::PlayerPrefs::GetString(kv_GateholdDataBase::GetRememberMeKey()).find("neo"), std::string::npos);
    // An entry of the derived legacy key is still read.
    platform::PlayerPrefs::SetString(kv_GateholdDataBase::GetRememberMeKey(),
                                     kv_DataBaseUtils::EncryptWith("ann:old", kv_DataBaseUtils::LegacyKey(kSecret)));
    // The entry was sealed with the key derived from the secret, not with the install key, so
    // reading has to try both.
    EXPECT_EQ(settings->RememberCredentials(), "ann:old");
    platform::PlayerPrefs::SetString(kv_GateholdDataBase::GetRememberMeKey(), "garbage");
    // An entry that can't be decrypted reads as empty, the same as having nothing remembered, and
    // doesn't fail.
    EXPECT_EQ(settings->RememberCredentials(), "");
    kv_GateholdDataBase::DeleteRememberCredentials();
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(kv_GateholdDataBase::GetRememberMeKey()));
}

// Each call breaks one rule and expects the matching status: unknown script 404, wrong method 405,
// missing fields 400, missing hash 403, and a body of 70000 characters 413.
TEST_F(WebDatabaseTest, HandlersRefuseWhatIsNotTheProtocol) {
    EXPECT_EQ(web->Handle("kv_Nothing", "POST", {}, "1.2.3.4").status, 404);
    EXPECT_EQ(web->Handle("kv_Login", "GET", {}, "1.2.3.4").status, 405);
    EXPECT_EQ(web->Handle("kv_Login", "POST", {}, "1.2.3.4").status, 400);
    EXPECT_EQ(web->Handle("kv_DataBase", "POST", {{"name", "x"}, {"typ", "1"}}, "1.2.3.4").status, 403);
    EXPECT_EQ(web->Handle("kv_Login", "POST", {{"name", std::string(70000, 'a')}, {"password", "x"}}, "1").status, 413);
    RegisterUser("neo", "secret1");
    const auto h = kv_DataBaseUtils::RequestHash("neo", kSecret);
    // The hash is valid here, so the refusal comes from the "|" in the nick and not from the
    // proof.
    EXPECT_EQ(web->Handle("kv_DataBase", "POST", {{"name", "neo"}, {"typ", "4"}, {"nick", "a|b"}, {"hash", h}}, "1").status, 400)
        << "a separator in a stored field would break every reply";
    // The hash is right for "neo", yet listing the tickets is refused: a player's own proof
    // doesn't open it, and ListTickets signs as "dev" instead.
    EXPECT_EQ(web->Handle("kv_Support", "POST", {{"name", "neo"}, {"type", "3"}, {"hash", h}}, "1").status, 403);
}

} // namespace
