// The main menu's sign-in window against the embedded back end: the field checks and
// input caps, e-mail sign-in, new account, reset mail, guest, and the hand-back to the
// lobby's version check. Answers arrive on a later frame, after the handler is connected.
#include <gtest/gtest.h>

#include "accounts/Authflow.h"
#include "accounts/AccountTypes.h"
#include "accounts/BadWordsChecker.h"
#include "engine/EngineTypes.h"
#include "engine/SceneLoader.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "platform/prefs/PlayerPrefs.h"
#include "services/ServiceTestSupport.h"

namespace {

namespace ps = Velqo::Framework::PlatformServices;

// Counts the lobby's version checks (each sends the session-begin event first).
class CountingLobbyPlatform final : public ILobbyPlatform {
public:
    // Raised in SendSessionBegin, so it counts passes through the session-begin step and not any
    // comparison of versions. The tests read it to see that the window handed control back, and
    // how many times.
    int versionChecks = 0;
    bool Exists() override { return true; }
    bool IsInitialized() override { return true; }
    void Initialize() override {}
    void SendSessionBegin() override { ++versionChecks; }
    void SendUserNameCreated(const std::string&, const std::string&) override {}
    int LoginMode() override { return 4; }
    // The empty answers here and below give the lobby no title versions and no stored user data to
    // act on.
    std::optional<LobbyTitleVersions> TitleVersions() override { return std::nullopt; }
    std::optional<std::string> GetUserData(const std::string&) override { return std::nullopt; }
    void SetUserData(const std::string&, const std::string&) override {}
};

// Wires a sign-in window by hand, with just the panels, fields and message lines the screen uses,
// so tests can call its button handlers directly. Only the last test loads the real template.
class AuthflowTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        platform::PlayerPrefs::Open(dir);
        platform = std::make_shared<CountingLobbyPlatform>();
        // Set before the lobby objects are created, so they find this counting platform and not
        // another.
        ILobbyPlatform::Current() = platform;
        facade = engine::CreateGameObject("PlatformServices")->AddComponent<ps::PlatformServices>();
        facade->Initialize();
        // The service may be absent at first and then present but not ready, so both are tested,
        // the pointer first. If the wait fails, the ASSERT ends SetUp and the test body is not
        // run.
        ASSERT_TRUE(FramesUntil([&] { return facade->GetService<ps::IAuthService>() &&
                                             facade->GetService<ps::IAuthService>()->IsInitialized(); }, 60));
        auto* lobbyObject = engine::CreateGameObject("Lobby");
        lobbyObject->AddComponent<kv_LobbyUI>();
        lobbyObject->AddComponent<kv_Lobby>()->SetEnabled(false); // only its version check is used
        // Must exist before the two helpers below are called, since Make parents every new object
        // to it.
        window = engine::CreateGameObject("auth_menu");
        auto field = [&](const char* name) { return Make(name)->AddComponent<engine::InputField>(); };
        auto line = [&](const char* name) { return Make(name)->AddComponent<engine::Text>(); };
        auth = window->AddComponent<Authflow>();
        auth->LoginMenu = Make("LoginMenu");
        auth->CreateNewAccountMenu = Make("CreateNewAccountMenu");
        auth->CantLoginMenu = Make("CantLoginMenu");
        auth->EmailInput_LoginMenu = field("LoginEmail");
        auth->PasswordInput_LoginMenu = field("LoginPassword");
        auth->ErrorMessage_LoginMenu = line("LoginMessage");
        auth->UsernameInput_CreateAccount = field("CreateUser");
        auth->EmailInput_CreateAccount = field("CreateEmail");
        auth->PasswordInput_CreateAccount = field("CreatePassword");
        auth->ErrorMessage_CreateAccount = line("CreateMessage");
        auth->EmailInput_ResetPassword = field("ResetEmail");
        auth->ErrorMessage_ResetPassword = line("ResetMessage");
        // The window was active while its fields were still being wired. Switching it off and on
        // runs the enable step again with everything in place.
        window->SetActive(false);
        window->SetActive(true); // enabling finds the facade
    }
    void TearDown() override {
        // The current platform is global, so it is cleared here to keep this test's counter from
        // reaching the next one.
        ILobbyPlatform::Current().reset();
        BackendFixture::TearDown();
        // Preferences close last, after the base fixture has taken down what may still use them.
        platform::PlayerPrefs::Close();
    }
    engine::GameObject* Make(const char* name) {
        auto* go = engine::CreateGameObject(name);
        go->transform()->SetParent(window->transform());
        return go;
    }
    // A scratch field holding `text`.
    engine::InputField* Field(const std::string& text) {
        // One scratch field is made per test and reused, so a pointer from an earlier call shows
        // the newest text. Setting it without notification keeps value-changed listeners from
        // altering the text under test.
        if (!scratch) scratch = Make("Scratch")->AddComponent<engine::InputField>();
        scratch->SetTextWithoutNotify(text);
        return scratch;
    }
    engine::InputField* scratch = nullptr;
    // Shared with ILobbyPlatform::Current(), so the test can read the count of the very object the
    // lobby calls.
    std::shared_ptr<CountingLobbyPlatform> platform;
    ps::PlatformServices* facade = nullptr;
    engine::GameObject* window = nullptr;
    Authflow* auth = nullptr;
};

TEST_F(AuthflowTest, FieldChecks) {
    struct Case {
        std::string text;
        // What each check should answer for the text, in the column order of the table below.
        bool email, password, username;
    };
    // The rows sit on the limits. Passwords turn valid between "12345" and "123456", so at 6
    // characters. Usernames turn valid between "abc" and "abcd" and stop between the rows of 20
    // and 21 letters; a space is accepted, an underscore is not. E-mail needs one "@" and a dotted
    // domain, which may hold non-ASCII letters. That literal is split in two because the "c" after
    // \xBC would otherwise be read as another hex digit.
    const Case cases[] = {
        {"a@b.c", true, false, false},
        {"user@example", false, true, false},
        {"us er@example.com", false, true, false},
        {"", false, false, false},
        {"   ", false, false, false},
        {"abc", false, false, false},
        {"abcd", false, false, true},
        {"ab cd 12", false, true, true},
        {"abcdefghijklmnopqrst", false, true, true},
        {"abcdefghijklmnopqrstu", false, true, false},
        {"user_name", false, true, false},
        {"12345", false, false, true},
        {"123456", false, true, true},
        {"ann@b\xC3\xBC" "cher.example", true, true, false},
        {"ann@xn--bcher-kva.example", true, true, false},
        {"a@b@c.d", false, true, false},
    };
    for (const Case& c : cases) {
        const engine::InputField* f = Field(c.text);
        // Makes sure the field kept the text as given; otherwise the checks below would judge a
        // different string from the one in the row.
        ASSERT_EQ(f->text(), c.text);
        EXPECT_EQ(Authflow::IsEmailFieldValid(f), c.email) << c.text;
        EXPECT_EQ(Authflow::IsPasswordFieldValid(f), c.password) << c.text;
        EXPECT_EQ(Authflow::IsUsernameFieldValid(f), c.username) << c.text;
    }
    // A missing field counts as invalid and must not crash.
    EXPECT_FALSE(Authflow::IsEmailFieldValid(nullptr));
}

// Two fields are made too long together to show that one call trims one field: the first call cuts
// the e-mail from 51 to 50 and leaves the username at 23, the second cuts that to 22. This cap is
// wider than the username check, which already refuses 21 letters, so text can fit the field and
// still be turned down on submit.
TEST_F(AuthflowTest, InputCapsCutOnlyTheFirstFieldTooLong) {
    auth->EmailInput_LoginMenu->SetTextWithoutNotify(std::string(51, 'e'));
    auth->UsernameInput_CreateAccount->SetTextWithoutNotify(std::string(23, 'u'));
    auth->CharLengthCheck();
    EXPECT_EQ(auth->ErrorMessage_LoginMenu->text, "Maximum Email length is 50");
    EXPECT_EQ(auth->EmailInput_LoginMenu->text().size(), 50u);
    EXPECT_EQ(auth->UsernameInput_CreateAccount->text().size(), 23u) << "one field per change";
    auth->CharLengthCheck();
    EXPECT_EQ(auth->ErrorMessage_CreateAccount->text, "Maximum username length is 22");
    EXPECT_EQ(auth->UsernameInput_CreateAccount->text().size(), 22u);
    // Characters, not bytes: a cut never splits one.
    auth->PasswordInput_LoginMenu->SetTextWithoutNotify(std::string(24, 'p') + "\xC3\xA9\xC3\xA9");
    // The text is 24 letters and two accented ones: 26 characters in 28 bytes. Cutting to 25
    // characters leaves 26 bytes, while a cut at 25 bytes would leave half of the first accented
    // letter.
    auth->CharLengthCheck();
    EXPECT_EQ(auth->PasswordInput_LoginMenu->text(), std::string(24, 'p') + "\xC3\xA9");
    EXPECT_EQ(auth->ErrorMessage_LoginMenu->text, "Maximum password length is 25");
}

TEST_F(AuthflowTest, ChecksStopBeforeAnyRequest) {
    // Both fields are empty here, so getting the e-mail message shows that the e-mail is checked
    // before the password.
    auth->OnLoginMenuSubmitButtonClicked();
    EXPECT_EQ(auth->ErrorMessage_LoginMenu->text, Authflow::VALID_EMAIL_MESSAGE);
    auth->EmailInput_LoginMenu->SetTextWithoutNotify("ann@example.org");
    auth->PasswordInput_LoginMenu->SetTextWithoutNotify("12345");
    auth->OnLoginMenuSubmitButtonClicked();
    EXPECT_EQ(auth->ErrorMessage_LoginMenu->text, Authflow::VALID_PASSWORD_MESSAGE);
    auth->EmailInput_CreateAccount->SetTextWithoutNotify("ann@example.org");
    // Three letters is one short of the minimum. The password is empty as well, so this also shows
    // that the username is checked first.
    auth->UsernameInput_CreateAccount->SetTextWithoutNotify("ann");
    auth->OnCreateUserButtonClicked();
    EXPECT_EQ(auth->ErrorMessage_CreateAccount->text, Authflow::VALID_USERNAME_MESSAGE);
    auth->UsernameInput_CreateAccount->SetTextWithoutNotify("annie");
    // With e-mail and username now valid, the empty password is what stops the form.
    auth->OnCreateUserButtonClicked();
    EXPECT_EQ(auth->ErrorMessage_CreateAccount->text, Authflow::VALID_PASSWORD_MESSAGE);
    auth->OnResetPasswordButtonClicked();
    EXPECT_EQ(auth->ErrorMessage_ResetPassword->text, Authflow::VALID_EMAIL_MESSAGE);
    // An open window and a count of zero show that none of the five presses handed control back to
    // the lobby.
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(platform->versionChecks, 0);
}

// One continuous story whose steps depend on each other: the account created first is the one that
// later signs in and asks for the reset mail, and versionChecks is a running total of 1, 3 and 4.
// A step added or moved changes the totals after it.
TEST_F(AuthflowTest, NewAccountSignInResetAndGuest) {
    // Panels switch and keep their texts.
    auth->OnCreateNewAccountClicked();
    EXPECT_TRUE(auth->CreateNewAccountMenu->activeSelf());
    EXPECT_FALSE(auth->LoginMenu->activeSelf());
    auth->EmailInput_CreateAccount->SetTextWithoutNotify("ann@example.org");
    auth->UsernameInput_CreateAccount->SetTextWithoutNotify("annie");
    auth->PasswordInput_CreateAccount->SetTextWithoutNotify("hunter22");
    auth->OnCreateUserButtonClicked();
    // The window closing is the sign of success.
    ASSERT_TRUE(FramesUntil([&] { return !window->activeSelf(); }));
    // A few more frames give a second, unwanted hand-back time to show up in the count.
    Frames(3);
    EXPECT_EQ(platform::PlayerPrefs::GetInt(Authflow::LOGGED_IN_KEY), 1);
    EXPECT_TRUE(Authflow::IsPlayerLoggedIn());
    EXPECT_EQ(platform->versionChecks, 1) << "back to the lobby's version check, once";

    // Signing in by e-mail: a wrong password stays on the panel; the right one goes through.
    platform::PlayerPrefs::SetInt(Authflow::LOGGED_IN_KEY, 0);
    // The logged-in flag was cleared by hand just before, so the 1 expected later has to come from
    // the e-mail sign-in and not from creating the account.
    window->SetActive(true);
    auth->OnCreateNewAccountBackButtonClicked();
    EXPECT_TRUE(auth->LoginMenu->activeSelf());
    auth->EmailInput_LoginMenu->SetTextWithoutNotify("ann@example.org");
    auth->PasswordInput_LoginMenu->SetTextWithoutNotify("wrong-password");
    auth->OnLoginMenuSubmitButtonClicked();
    // Time for the refusal to arrive, since answers come on a later frame than the press.
    Frames(5);
    EXPECT_EQ(auth->ErrorMessage_LoginMenu->text, Authflow::LOGIN_FAILED_MESSAGE);
    EXPECT_TRUE(window->activeSelf());
    auth->PasswordInput_LoginMenu->SetTextWithoutNotify("hunter22");
    // Two presses send two requests; the one handler runs once per answer.
    auth->OnLoginMenuSubmitButtonClicked();
    auth->OnLoginMenuSubmitButtonClicked();
    ASSERT_TRUE(FramesUntil([&] { return !window->activeSelf(); }));
    // The window closes on the first answer; these frames let the second one arrive before the
    // count is read.
    Frames(5);
    EXPECT_EQ(platform::PlayerPrefs::GetInt(Authflow::LOGGED_IN_KEY), 1);
    // One from creating the account plus one for each of the two answers. Had each press connected
    // a further handler, two answers with two handlers would have added 4 and made 5.
    EXPECT_EQ(platform->versionChecks, 3);

    // The reset mail keeps the player on the panel.
    window->SetActive(true);
    auth->OnLoginMenuCantLoginButtonClicked();
    EXPECT_TRUE(auth->CantLoginMenu->activeSelf());
    auth->EmailInput_ResetPassword->SetTextWithoutNotify("ann@example.org");
    auth->OnResetPasswordButtonClicked();
    // The success text appears on the same line that shows this panel's errors, so the wait looks
    // for that exact text and not just for any message.
    ASSERT_TRUE(FramesUntil([&] { return auth->ErrorMessage_ResetPassword->text == Authflow::CHECK_EMAIL_MESSAGE; }));
    EXPECT_TRUE(window->activeSelf());

    // A guest goes back at once and stays signed out.
    platform::PlayerPrefs::SetInt(Authflow::LOGGED_IN_KEY, 0);
    auth->OnPlayAsGuestButtonClick();
    // Checked without stepping a frame, because the guest path waits for no answer.
    EXPECT_FALSE(window->activeSelf());
    EXPECT_EQ(platform::PlayerPrefs::GetInt(Authflow::LOGGED_IN_KEY), 0);
    // One more than before: the guest's return counts, while the reset mail added nothing.
    EXPECT_EQ(platform->versionChecks, 4);
}

TEST_F(AuthflowTest, ACreateFailureShowsTheBackEndsText) {
    // Makes the account request fail with a text of its own, so the message seen below can only
    // have come from the back end.
    backend->SetFault(platform::backend::Call::AddUsernamePassword, platform::backend::Fault::Fail("Email address not available"));
    // All three values pass the local checks; otherwise the request would not be sent and the
    // fault would not be reached.
    auth->EmailInput_CreateAccount->SetTextWithoutNotify("ann@example.org");
    auth->UsernameInput_CreateAccount->SetTextWithoutNotify("annie");
    auth->PasswordInput_CreateAccount->SetTextWithoutNotify("hunter22");
    auth->OnCreateUserButtonClicked();
    // The message line starts out empty in this test, so any text on it means that an answer has
    // been handled.
    ASSERT_TRUE(FramesUntil([&] { return !auth->ErrorMessage_CreateAccount->text.empty(); }));
    EXPECT_EQ(auth->ErrorMessage_CreateAccount->text, "Email address not available");
    EXPECT_TRUE(window->activeSelf());
    EXPECT_EQ(platform->versionChecks, 0);
}

} // namespace

namespace {

// The shipped window and word list: the menu's "auth_menu" template wires every panel and
// field, its buttons reach the screen, and the settings asset's word list fills the filter.
TEST_F(AuthflowTest, TheShippedWindowAndWordList) {
    // Both sets of types are registered before the template is instantiated, as it is built from
    // engine and account components.
    engine::RegisterEngineTypes();
    RegisterAccountTypes();
    // This is a second window, separate from the hand-wired one that SetUp made, so everything
    // below goes through flow and not auth.
    engine::GameObject* shipped = engine::Instantiate("AuthMenu");
    ASSERT_NE(shipped, nullptr);
    auto* flow = shipped->GetComponent<Authflow>();
    ASSERT_NE(flow, nullptr);
    for (const auto* ref : {&flow->EmailInput_LoginMenu, &flow->PasswordInput_LoginMenu, &flow->UsernameInput_CreateAccount,
                            &flow->EmailInput_CreateAccount, &flow->PasswordInput_CreateAccount, &flow->EmailInput_ResetPassword})
        EXPECT_TRUE(*ref);
    // ASSERT here, because these references are dereferenced further down.
    ASSERT_TRUE(flow->CantLoginMenu && flow->LoginMenu && flow->ErrorMessage_ResetPassword);
    // Pressed through the button's own event, not by calling the handler, so the template's
    // binding is tested as well as the panel switch.
    shipped->transform()->Find("LoginMenu/CantLogin")->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(flow->CantLoginMenu->activeSelf());
    EXPECT_FALSE(flow->LoginMenu->activeSelf());
    // Typing past the cap is cut by the field's own value-changed binding.
    flow->EmailInput_ResetPassword->SetText(std::string(60, 'm'));
    // SetText notifies listeners, unlike the SetTextWithoutNotify used in the other tests, so 60
    // characters become 50 with no call to CharLengthCheck here.
    EXPECT_EQ(flow->EmailInput_ResetPassword->text().size(), 50u);
    EXPECT_EQ(flow->ErrorMessage_ResetPassword->text, "Maximum Email length is 50");

    BadWordsChecker::Initialize("PlayerNameWords");
    // The listed word stands in capitals in the middle of a longer text, so neither its case nor
    // the words around it may hide it. The next line guards the other side: an ordinary guest name
    // must pass.
    EXPECT_FALSE(BadWordsChecker::IsLegitInput("big SHIT energy"));
    EXPECT_TRUE(BadWordsChecker::IsLegitInput("Guest 1234"));
}

} // namespace
