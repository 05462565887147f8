/*
 * Runs the embedded back end against a real SQLite file, from sign-in and player data to
 * telemetry, and then against files and directories it can't use. Requests are answered through
 * callbacks on a later engine frame, so most tests go through Ask, whose answer holds a result, an
 * error, or neither if nothing came. Many calls act for the player who signed in last, which makes
 * the order of the DeviceLogin calls matter. Reopen shows what reached the file, and RawExec
 * changes the file behind the back end. The last two tests use no fixture and make and remove
 * their own directories.
 */
#include "EmbeddedBackendFixture.h"

#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <random>

#include "engine/Debug.h"

namespace {

using namespace backend_test;

TEST_F(EmbeddedBackendTest, AnswersArriveOnALaterFrameNotInsideTheCall) {
    bool answered = false;
    backend->LoginWithDeviceId({"device-1", true}, [&](const LoginResult&) { answered = true; }, nullptr);
    // The answer doesn't come inside the call even though the store is local, so callers can
    // finish their own work before their callback runs.
    EXPECT_FALSE(answered);
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_TRUE(answered);
    EXPECT_EQ(backend->CallCount(Call::LoginWithDeviceId), 1);
}

TEST_F(EmbeddedBackendTest, DeviceLoginCreatesTheAccountOnceAndFindsItAfterReopening) {
    LoginResult first = DeviceLogin();
    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_EQ(first.PlayerId.size(), 16u);
    ASSERT_TRUE(first.Context);
    EXPECT_FALSE(first.Entity.Id.empty());
    Reopen();
    // After reopening, the account has to come from the file, so an equal PlayerId proves that it
    // was stored.
    LoginResult again = DeviceLogin();
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayerId, first.PlayerId);
    EXPECT_NE(DeviceLogin("device-2").PlayerId, first.PlayerId);
}

TEST_F(EmbeddedBackendTest, DeviceLoginWithoutCreateFindsNoAccount) {
    // The false asks not to create an account, so an unknown device gets an error and not a new
    // player.
    auto r = Ask<LoginResult>(&EmbeddedBackend::LoginWithDeviceId, DeviceLoginRequest{"unknown", false});
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->Error, ErrorCode::AccountNotFound);
}

TEST_F(EmbeddedBackendTest, FaultSwitchFailsWithItsMessageOrNeverAnswers) {
    backend->SetFault(Call::LoginWithDeviceId, Fault::Fail("Cannot reach server", ErrorCode::ServiceUnavailable, "d"));
    auto failed = Ask<LoginResult>(&EmbeddedBackend::LoginWithDeviceId, DeviceLoginRequest{"device-1", true});
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->ErrorMessage, "Cannot reach server");
    EXPECT_EQ(failed.error->ErrorDetails, "d");
    EXPECT_FALSE(failed.result);

    // Replaces the failing fault on the same call. Neither callback runs now, which shows as an
    // answer with no error and no result.
    backend->SetFault(Call::LoginWithDeviceId, Fault::NeverAnswer());
    auto silent = Ask<LoginResult>(&EmbeddedBackend::LoginWithDeviceId, DeviceLoginRequest{"device-1", true});
    EXPECT_FALSE(silent.error);
    EXPECT_FALSE(silent.result);

    backend->ClearFaults();
    EXPECT_TRUE(DeviceLogin().NewlyCreated); // the failed calls made nothing
}

TEST_F(EmbeddedBackendTest, EmailAccountKeepsOnlyASaltedHashOfThePassword) {
    LoginResult login = DeviceLogin();
    const std::string password = "Secret-Pa55word";
    auto added = Ask<AddUsernamePasswordResult>(&EmbeddedBackend::AddUsernamePassword,
                                                AddUsernamePasswordRequest{"a@b.io", password, "ann", login.Context});
    ASSERT_TRUE(added.result);

    auto ok = Ask<LoginResult>(&EmbeddedBackend::LoginWithEmail, EmailLoginRequest{"a@b.io", password, "T"});
    ASSERT_TRUE(ok.result);
    EXPECT_EQ(ok.result->PlayerId, login.PlayerId);
    auto wrong = Ask<LoginResult>(&EmbeddedBackend::LoginWithEmail, EmailLoginRequest{"a@b.io", "nope-nope", "T"});
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(wrong.error->Error, ErrorCode::InvalidEmailOrPassword);

    backend.reset(); // closes the file, folding the write-ahead log in
    std::ifstream in(dir / "data" / EmbeddedBackend::kFileName, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The address is the control: finding it proves that the right file was read and holds the
    // account, without which the missing password would prove nothing.
    EXPECT_NE(bytes.find("a@b.io"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
}

TEST_F(EmbeddedBackendTest, AStoredIterationCountOutsideTheWrittenRangeFailsTheSignIn) {
    LoginResult login = DeviceLogin();
    const std::string password = "Secret-Pa55word";
    ASSERT_TRUE(Ask<AddUsernamePasswordResult>(&EmbeddedBackend::AddUsernamePassword,
                                               AddUsernamePasswordRequest{"a@b.io", password, "ann", login.Context})
                    .result);
    // 2147483647 would hash for about twenty minutes; the others are weaker than what is written.
    for (const char* count : {"2147483647", "9223372036854775807", "99999", "0", "-1", "NULL"}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(RawExec(backend->file(), std::string("UPDATE accounts SET pw_iterations = ") + count));
        engine::Debug::ClearCapture();
        // The password is right, so the count alone causes the failure. The code is
        // ServiceUnavailable and not InvalidEmailOrPassword because the stored record is at fault,
        // not what the user typed.
        auto r = Ask<LoginResult>(&EmbeddedBackend::LoginWithEmail, EmailLoginRequest{"a@b.io", password, "T"});
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->Error, ErrorCode::ServiceUnavailable);
        EXPECT_TRUE(engine::Debug::CapturedContains("the stored password hash is refused (iteration count",
                                                    engine::LogType::Error, false));
    }
    // With the original count back, the same password works, so the refusals changed neither the
    // salt nor the hash.
    ASSERT_TRUE(RawExec(backend->file(), "UPDATE accounts SET pw_iterations = 100000"));
    EXPECT_TRUE(Ask<LoginResult>(&EmbeddedBackend::LoginWithEmail, EmailLoginRequest{"a@b.io", password, "T"}).result);
}

TEST_F(EmbeddedBackendTest, AFailingStatementIsAnErrorNamingItAndSQLitesMessage) {
    DeviceLogin();
    // The table is dropped behind the open back end, so the next statement that uses it fails
    // while it is being prepared.
    ASSERT_TRUE(RawExec(backend->file(), "DROP TABLE user_data"));
    engine::Debug::ClearCapture();
    auto read = Ask<GetUserDataResult>(&EmbeddedBackend::GetUserData, GetUserDataRequest{});
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->Error, ErrorCode::ServiceUnavailable);
    EXPECT_NE(read.error->ErrorMessage.find(
                  "preparing \"SELECT key, value FROM user_data WHERE player_id = ?\": no such table: user_data"),
              std::string::npos)
        << read.error->ErrorMessage;
    EXPECT_TRUE(engine::Debug::CapturedContains("no such table: user_data", engine::LogType::Error, false));
    auto write = Ask<UpdateUserDataResult>(&EmbeddedBackend::UpdateUserData, UpdateUserDataRequest{{{"a", "1"}}});
    ASSERT_TRUE(write.error);
    EXPECT_NE(write.error->ErrorMessage.find("no such table: user_data"), std::string::npos);
    // The store is still usable for what it holds.
    EXPECT_TRUE(Ask<GetTitleDataResult>(&EmbeddedBackend::GetTitleData, GetTitleDataRequest{}).result);
}

TEST_F(EmbeddedBackendTest, AccountChangesNeedAValidSessionAndFreeNames) {
    LoginResult ann = DeviceLogin("device-1");
    struct Case {
        const char* name;
        std::shared_ptr<const AuthenticationContext> context;
        std::string email, username;
        ErrorCode expected;
    };
    // Ann's real PlayerId with a made-up ticket: knowing the id must not be enough.
    auto forged = std::make_shared<AuthenticationContext>(AuthenticationContext{ann.PlayerId, "forged"});
    ASSERT_TRUE(Ask<AddUsernamePasswordResult>(&EmbeddedBackend::AddUsernamePassword,
                                               AddUsernamePasswordRequest{"ann@x.io", "password1", "ann", ann.Context})
                    .result);
    LoginResult bob = DeviceLogin("device-2");
    // Bob is signed in throughout, yet a request without a context is refused: the context sent
    // counts, not the last sign-in. Each case has one thing wrong and its other values are free,
    // so the expected code has a single possible cause.
    for (const Case& c : std::vector<Case>{
             {"no context", nullptr, "bob@x.io", "bob", ErrorCode::NotAuthenticated},
             {"forged ticket", forged, "bob@x.io", "bob", ErrorCode::NotAuthenticated},
             {"e-mail taken", bob.Context, "ann@x.io", "bob", ErrorCode::EmailAddressNotAvailable},
             {"name taken", bob.Context, "bob@x.io", "ann", ErrorCode::UsernameNotAvailable},
         }) {
        auto r = Ask<AddUsernamePasswordResult>(&EmbeddedBackend::AddUsernamePassword,
                                                AddUsernamePasswordRequest{c.email, "password1", c.username, c.context});
        ASSERT_TRUE(r.error) << c.name;
        EXPECT_EQ(r.error->Error, c.expected) << c.name;
    }
}

TEST_F(EmbeddedBackendTest, RecoveryMailIsRecordedForKnownAddressesOnly) {
    LoginResult login = DeviceLogin();
    Ask<AddUsernamePasswordResult>(&EmbeddedBackend::AddUsernamePassword,
                                   AddUsernamePasswordRequest{"a@b.io", "password1", "ann", login.Context});
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::SendAccountRecoveryEmail, RecoveryEmailRequest{"a@b.io", "TPL", "T"}).result);
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::SendAccountRecoveryEmail, RecoveryEmailRequest{"x@b.io", "TPL", "T"}).error);
    auto mails = backend->RecoveryMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].email, "a@b.io");
    EXPECT_EQ(mails[0].templateId, "TPL");
}

TEST_F(EmbeddedBackendTest, SocialLinksMoveOnlyWhenForced) {
    DeviceLogin("device-1");
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::LinkGameCenterAccount, LinkGameCenterRequest{"G:1", false}).result);
    // Signing in on the second device makes its player the current one, so the next request tries
    // to link an account that the first player holds.
    DeviceLogin("device-2");
    auto refused = Ask<Empty>(&EmbeddedBackend::LinkGameCenterAccount, LinkGameCenterRequest{"G:1", false});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->Error, ErrorCode::LinkedAccountAlreadyClaimed);
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::LinkGoogleAccount, LinkGoogleRequest{"code", true}).result);
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::LinkGoogleAccount, LinkGoogleRequest{"code", true}).result);
}

TEST_F(EmbeddedBackendTest, FacebookLoginFindsLinkedAccountsOrCreatesWhenAsked) {
    auto none = Ask<LoginResult>(&EmbeddedBackend::LoginWithFacebook, FacebookLoginRequest{"tok", false});
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->Error, ErrorCode::AccountNotFound);
    auto made = Ask<LoginResult>(&EmbeddedBackend::LoginWithFacebook, FacebookLoginRequest{"tok", true});
    ASSERT_TRUE(made.result);
    // Create is off again, so this can succeed only by finding the link that the previous call
    // stored.
    auto found = Ask<LoginResult>(&EmbeddedBackend::LoginWithFacebook, FacebookLoginRequest{"tok", false});
    ASSERT_TRUE(found.result);
    EXPECT_EQ(found.result->PlayerId, made.result->PlayerId);
}

TEST_F(EmbeddedBackendTest, UserDataIsStoredPerPlayerAsText) {
    auto before = Ask<GetUserDataResult>(&EmbeddedBackend::GetUserData, GetUserDataRequest{});
    ASSERT_TRUE(before.error); // nobody signed in
    LoginResult ann = DeviceLogin("device-1");
    // The quote in the key and the SQL in the value must come back letter for letter, which holds
    // when values are bound as parameters and not joined into the statement's text.
    ASSERT_TRUE(Ask<UpdateUserDataResult>(&EmbeddedBackend::UpdateUserData,
                                          UpdateUserDataRequest{{{"a", "1"}, {"it's", "x'); DROP TABLE user_data;--"}}})
                    .result);
    // An update merges by key: "a" goes from 1 to 2, while the other key, which is not named here,
    // stays.
    ASSERT_TRUE(Ask<UpdateUserDataResult>(&EmbeddedBackend::UpdateUserData, UpdateUserDataRequest{{{"a", "2"}}}).result);
    auto all = Ask<GetUserDataResult>(&EmbeddedBackend::GetUserData, GetUserDataRequest{ann.PlayerId, std::nullopt});
    ASSERT_TRUE(all.result);
    EXPECT_EQ(all.result->Data, (std::map<std::string, std::string>{{"a", "2"}, {"it's", "x'); DROP TABLE user_data;--"}}));
    // An empty player id means the signed-in player, and a key that isn't stored is left out of
    // the answer without an error. With no key list, as in the request above, all keys come back.
    auto one = Ask<GetUserDataResult>(&EmbeddedBackend::GetUserData,
                                      GetUserDataRequest{"", std::vector<std::string>{"a", "missing"}});
    ASSERT_TRUE(one.result);
    EXPECT_EQ(one.result->Data, (std::map<std::string, std::string>{{"a", "2"}}));

    DeviceLogin("device-2");
    auto other = Ask<GetUserDataResult>(&EmbeddedBackend::GetUserData, GetUserDataRequest{});
    ASSERT_TRUE(other.result);
    EXPECT_TRUE(other.result->Data.empty());
}

TEST_F(EmbeddedBackendTest, TitleDataIsSeededAndStoredValuesSurviveReseeding) {
    DeviceLogin();
    auto r = Ask<GetTitleDataResult>(&EmbeddedBackend::GetTitleData, GetTitleDataRequest{});
    ASSERT_TRUE(r.result && r.result->Data);
    EXPECT_EQ(r.result->Data->at("app_min_version_gp"), "1.2");
    EXPECT_EQ(r.result->Data->at("kill_switch_data"), R"({"services":[]})");
    backend->SetTitleData("app_min_version_gp", "2.0");
    // One value is changed and one removed before the file is opened again. Seeding fills in only
    // what is missing: "2.0" stays although the seed says "1.2", while "vantel_enabled" comes back
    // as "true". A removed key therefore lasts only until the next start.
    backend->RemoveTitleData("vantel_enabled");
    Reopen();
    DeviceLogin();
    auto again = Ask<GetTitleDataResult>(&EmbeddedBackend::GetTitleData,
                                         GetTitleDataRequest{std::vector<std::string>{"app_min_version_gp", "vantel_enabled"}});
    ASSERT_TRUE(again.result && again.result->Data);
    EXPECT_EQ(*again.result->Data,
              (std::map<std::string, std::string>{{"app_min_version_gp", "2.0"}, {"vantel_enabled", "true"}}));
}

TEST_F(EmbeddedBackendTest, TelemetryIsAppendedInOrderForTheSignedInPlayer) {
    TelemetryEvent first{{"E1", "title_player_account"}, "custom", "c_gold_in", {{"src_name", "store"}, {"gold", 5}}};
    TelemetryEvent second{{"E1", "title_player_account"}, "custom", "c_session_end", {}};
    auto refused = Ask<WriteEventsResult>(&EmbeddedBackend::WriteTelemetryEvents, WriteEventsRequest{{first}});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->Error, ErrorCode::NotAuthenticated);
    DeviceLogin();
    // Only the name is cleared, so the missing name is what gets this batch refused.
    TelemetryEvent unnamed = first;
    unnamed.Name.clear();
    EXPECT_TRUE(Ask<WriteEventsResult>(&EmbeddedBackend::WriteTelemetryEvents, WriteEventsRequest{{unnamed}}).error);
    auto written = Ask<WriteEventsResult>(&EmbeddedBackend::WriteTelemetryEvents, WriteEventsRequest{{first, second}});
    ASSERT_TRUE(written.result);
    EXPECT_EQ(written.result->AssignedEventIds.size(), 2u);
    Reopen();
    const auto stored = backend->Telemetry();
    // The refused batches, one sent before sign-in and one without a name, left nothing behind, so
    // only the accepted pair is stored.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "c_gold_in");
    EXPECT_EQ(stored[0].eventNamespace, "custom");
    EXPECT_EQ(stored[0].entityId, "E1");
    // A container that sorts its keys would put "gold" before "src_name", so the payload needs one
    // that keeps insertion order. The 5 stays a number.
    EXPECT_EQ(stored[0].payloadJson, R"({"src_name":"store","gold":5})"); // members in the order sent
    EXPECT_EQ(stored[1].payloadJson, "{}");
}

TEST_F(EmbeddedBackendTest, PushRegistrationKeepsEachPlayersLatestToken) {
    PushRegistrationRequest request{"token-1", true, "Push notifications registered successfully"};
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::AndroidDevicePushNotificationRegistration, request).error);
    const std::string player = DeviceLogin().PlayerId;
    EXPECT_TRUE(Ask<Empty>(&EmbeddedBackend::AndroidDevicePushNotificationRegistration, PushRegistrationRequest{}).error);
    ASSERT_TRUE(Ask<Empty>(&EmbeddedBackend::AndroidDevicePushNotificationRegistration, request).result);
    // The second token replaces the first instead of adding a row, so the player has one
    // registration and it holds "token-2".
    request.DeviceToken = "token-2";
    ASSERT_TRUE(Ask<Empty>(&EmbeddedBackend::AndroidDevicePushNotificationRegistration, request).result);
    const auto stored = backend->PushRegistrations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].playerId, player);
    EXPECT_EQ(stored[0].deviceToken, "token-2");
    EXPECT_TRUE(stored[0].confirmationRequested);
    EXPECT_EQ(stored[0].confirmationMessage, "Push notifications registered successfully");
}

TEST(EmbeddedBackendOpen, ReportsWhyTheDataDirectoryOrTheFileCannotBeUsed) {
    fs::path dir = fs::temp_directory_path() / ("backend-bad-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "taken" / EmbeddedBackend::kFileName); // a directory in the way
    std::ofstream(dir / "file") << "x";
    struct Case {
        fs::path dataDir;
        std::string error;
    };
    // Opening fails in three ways here: a directory has the database file's name, the data path is
    // itself a plain file, or the data directory can't be created because its parent is a plain
    // file.
    const std::vector<Case> cases = {
        {dir / "taken", "EmbeddedBackend: cannot open " + (dir / "taken" / EmbeddedBackend::kFileName).string()},
        {dir / "file", "EmbeddedBackend: cannot use the data directory: " + (dir / "file").string() +
                           " is not a directory; the back end is not available"},
        {dir / "file" / "sub", "cannot create " + (dir / "file" / "sub").string() + ": Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataDir);
        std::string error;
        EXPECT_EQ(EmbeddedBackend::Open(c.dataDir, dir, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken" / EmbeddedBackend::kFileName)); // left alone
    fs::remove_all(dir);
}

// Each case leaves a backend.sqlite that a start must not trust.
TEST(EmbeddedBackendOpen, ADamagedOrWrongShapedFileIsMovedAsideAndANewBackEndMade) {
    struct Case {
        const char* name;
        std::string sql; // empty: the file is `bytes`
        std::string bytes;
        const char* reason;
    };
    // Long enough to cover SQLite's 100-byte header with text. An empty file wouldn't do, because
    // SQLite takes it for a new database.
    std::string garbage;
    for (int i = 0; i < 200; ++i) garbage += "not a database " + std::to_string(i) + "\n";
    // Only the first case is rejected by SQLite itself. The others are valid databases with a
    // table of the wrong shape, found by looking at columns and keys. A "user_data" table keyed by
    // player_id alone could hold one row per player, where (player_id, key) allows one per key.
    const std::vector<Case> cases = {
        {"garbage", "", garbage, "file is not a database"},
        {"title data without values", "CREATE TABLE title_data(key TEXT PRIMARY KEY)", "",
         "its \"title_data\" table has no column \"value\""},
        {"accounts without iterations",
         "CREATE TABLE accounts(player_id TEXT PRIMARY KEY, device_id TEXT, email TEXT, username TEXT, pw_salt BLOB, "
         "pw_hash BLOB); INSERT INTO accounts(player_id) VALUES('p1')",
         "", "its \"accounts\" table has no column \"pw_iterations\""},
        {"inventory without its item columns",
         "CREATE TABLE inventory(instance_id INTEGER PRIMARY KEY, player_id TEXT NOT NULL)", "",
         "its \"inventory\" table has no column \"catalog_version\""},
        {"user data keyed by player only",
         "CREATE TABLE user_data(player_id TEXT PRIMARY KEY, key TEXT, value TEXT, version INTEGER)", "",
         "the key of its \"user_data\" table is (player_id), not (player_id, key)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::temp_directory_path() / ("backend-damaged-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "seed");
        std::ofstream(dir / "seed" / EmbeddedBackend::kTitleDataSeed) << R"({"app_min_version_gp": "1.2"})";
        const fs::path file = dir / "data" / EmbeddedBackend::kFileName;
        if (c.sql.empty()) std::ofstream(file, std::ios::binary) << c.bytes;
        else ASSERT_TRUE(RawExec(file, c.sql));
        // The bytes are kept to show later that the file was moved and not rewritten.
        const std::string before = ReadBytes(file);

        // No fixture does this here. The engine and the captured log outlive a single case, so
        // each one starts by clearing them.
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        auto backend = EmbeddedBackend::Open(dir / "data", dir / "seed");
        ASSERT_NE(backend, nullptr);
        EXPECT_TRUE(engine::Debug::CapturedContains(
            "EmbeddedBackend: " + file.string() + " is not a valid back-end database (", engine::LogType::Error, false));
        EXPECT_TRUE(engine::Debug::CapturedContains(c.reason, engine::LogType::Error, false));
        EXPECT_TRUE(engine::Debug::CapturedContains("moved aside to " + file.string() + ".corrupt-1 and a new, empty back end is created",
                                                    engine::LogType::Error, false));
        EXPECT_EQ(ReadBytes(dir / "data" / "backend.sqlite.corrupt-1"), before); // kept as it was

        // The new back end works and is seeded; the next start finds nothing wrong.
        std::optional<GetTitleDataResult> title;
        // Both requests are sent before a frame runs, so the title data is asked for without
        // waiting for the sign-in's answer, which nobody listens to.
        backend->LoginWithDeviceId({"device-1", true}, nullptr, nullptr);
        backend->GetTitleData({}, [&](const GetTitleDataResult& r) { title = r; }, nullptr);
        // Answers come with engine frames. Three are allowed and the loop ends at the first
        // answer, so a back end that stays silent fails the check below instead of hanging the
        // test.
        for (int i = 0; i < 3 && !title; ++i) engine::Engine::Get().Step(1.f / 60.f);
        ASSERT_TRUE(title && title->Data);
        EXPECT_EQ(title->Data->at("app_min_version_gp"), "1.2");
        // Closes the file first, so the second start reads what the new back end left on disk.
        backend.reset();
        engine::Debug::ClearCapture();
        EXPECT_NE(EmbeddedBackend::Open(dir / "data", dir / "seed"), nullptr);
        EXPECT_FALSE(engine::Debug::CapturedContains("EmbeddedBackend", engine::LogType::Error, false));
        // A second file moved aside would mean that the back end rejects what it wrote itself.
        EXPECT_FALSE(fs::exists(dir / "data" / "backend.sqlite.corrupt-2"));
        fs::remove_all(dir);
    }
}

} // namespace
