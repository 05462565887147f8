// The shipped "Login" scene against the embedded web database: its start-up (version
// check, ban list, remembered session), the forms' ordered checks and messages, sign-in,
// registration, reset and change of the password, and sign-out.
#include <gtest/gtest.h>

#include "accounts/AccountsTestSupport.h"
#include "accounts/PortekForms.h"
#include "accounts/kv_Gatehold.h"
#include "engine/EngineTypes.h"
#include "engine/SceneManager.h"
#include "engine/ui/UiDriver.h"

namespace {

using accounts_test::kSecret;
// Every panel path in these tests starts here. It is a plain character pointer, so callers wrap it
// in std::string before appending, because two character pointers can't be added.
constexpr const char* P = "LoginCanvas/Panels/";

// Drives the loaded scene as a player would. A test opens the scene, types into fields by path,
// presses a button or calls the form's component, and reads the answer from the one log line.
// Checks made on the client answer within the call, so their message is read at once. Anything
// that goes to the server is followed by Until, which waits for isRequesting to drop before the
// message and panel number are compared.
class LoginSceneTest : public accounts_test::WebDbFixture {
protected:
    // The base set-up comes first because the settings used below belong to it. "Boot" is the
    // scene that follows the login, and the guest test waits for that name.
    void SetUp() override {
        WebDbFixture::SetUp();
        engine::RegisterEngineTypes();
        RegisterSettingsTypes();
        settings->OnLoginLoadLevel = "Boot";
    }
    // Loads the scene and waits for its start-up check to finish.
    kv_Gatehold* Open() {
        engine::SceneManager::LoadScene("Login");
        EXPECT_TRUE(Until([] { return kv_Gatehold::Instance() != nullptr; }));
        kv_Gatehold* screen = kv_Gatehold::Instance();
        // The first two conditions only say that nothing is pending or covering the screen;
        // StartedUp adds that start-up has reached an outcome. The expectations here don't abort
        // the test, since gtest's ASSERT macros can't be used in a function that returns a value.
        EXPECT_TRUE(Until([&] { return !screen->IsInvoking() && !Loading()->isShowing() && StartedUp(screen); }));
        return screen;
    }
    // Start-up can end in four ways: the guest button is offered, a request is running, the
    // outdated notice is up, or the user is signed in. A running request counts too, so a caller
    // that needs an idle screen must still wait for isRequesting to clear.
    static bool StartedUp(kv_Gatehold* s) {
        return (s->GuestButton && s->GuestButton->gameObject()->activeSelf()) || s->isRequesting ||
               (s->OutdatedUI && s->OutdatedUI->activeSelf()) || s->isLogin;
    }
    static kv_PortekLoadingWindow* Loading() { return kv_PortekLoadingWindow::Instance(); }
    // SetText replaces the whole content, so nothing is left from an earlier case. A missing field
    // fails the test, but the assertion leaves only this helper and the caller carries on.
    void Type(const std::string& path, const std::string& text) {
        auto* field = ui.Get<engine::InputField>(path);
        ASSERT_NE(field, nullptr) << path;
        field->SetText(text);
    }
    // The forms share this line and it keeps its last message, so it has to be read before another
    // action overwrites it.
    std::string Log() { return ui.ReadText("LoginCanvas/LogText"); }
    engine::UiDriver ui;
};

TEST_F(LoginSceneTest, StartUpLetsAGuestInAndSignInChecksComeFirst) {
    kv_Gatehold* screen = Open();
    EXPECT_TRUE(screen->GuestButton->interactable);
    EXPECT_EQ(screen->CurrentIp(), "127.0.0.1");
    // Panels are told apart by number. In these tests 0 is shown at the start, after sign-out and
    // after a finished reset, 2 for an account not yet active, 3 once signed in, 4 after
    // registering and 7 for entering the reset key.
    EXPECT_EQ(screen->CurrentPanel(), 0);
    EXPECT_TRUE(ui.Click(std::string(P) + "SignIn/SignInButton"));
    EXPECT_EQ(Log(), "User name can't be empty, please write your user name");
    Type(std::string(P) + "SignIn/UserName", "neo");
    EXPECT_TRUE(ui.Click(std::string(P) + "SignIn/SignInButton"));
    EXPECT_EQ(Log(), "Password can't be empty, please write your password");
    Type(std::string(P) + "SignIn/Password", "wrongpw");
    EXPECT_TRUE(ui.Click(std::string(P) + "SignIn/SignInButton"));
    // Unlike the two empty-field checks, this attempt reaches the server. No account was
    // registered in this test, so the answer concerns the name and not the password.
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "User with this name not exist");
    // The guest enters the next scene with a guest account client.
    EXPECT_TRUE(ui.Click(std::string(P) + "SignIn/Guest"));
    ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == "Boot"; }));
    ASSERT_NE(kv_DataBase::Instance(), nullptr) << "the account client outlives the scene";
    EXPECT_TRUE(kv_DataBase::Instance()->isGuest());
}

// One long story in which each stage needs the one before: the registered account is verified,
// signed in, remembered, signed in again from the remembered entry, given a new password and
// signed out.
TEST_F(LoginSceneTest, RegistrationChecksInOrderThenSignInRemembersTheSession) {
    kv_Gatehold* screen = Open();
    const std::string R = std::string(P) + "Register/";
    struct Case {
        const char* name, *nick, *pass, *repass, *email, *message;
    };
    // The rows follow the order of the checks. "abc" is already too short in the rows with an
    // empty or malformed email, yet the message is about the email, which shows that the email
    // checks run before the length check. From the length row onward each row breaks a single
    // rule; "xbitchx" shows that a forbidden word is also found inside a longer nick.
    const Case cases[] = {
        {"", "", "", "", "", "Login name is empty"},
        {"neo", "", "", "", "", "Nick name is empty"},
        {"neo", "Neo", "", "", "", "Password is empty"},
        {"neo", "Neo", "abc", "", "", "Re-password is empty"},
        {"neo", "Neo", "abc", "abc", "", "Email is empty"},
        {"neo", "Neo", "abc", "abc", "not-an-email", "The given email is not a email format."},
        {"neo", "Neo", "abc", "abc", "neo@example.com", "your password must be at least <b>5</b> characters"},
        {"neo", "Neo", "secret1", "secret2", "neo@example.com", "Passwords doesn't match."},
        {"ne", "Neo", "secret1", "secret1", "neo@example.com", "Login name need have at least 3 or more characters length."},
        {"neo", "Ne!o", "secret1", "secret1", "neo@example.com", "Nick Name contain not allowed characters."},
        {"neo", "xbitchx", "secret1", "secret1", "neo@example.com", "Your nick name is or contain an word that is not allowed."},
        {"neo", "neo", "secret1", "secret1", "neo@example.com", "Nick name can't be same as Login Name."},
    };
    for (const Case& c : cases) {
        Type(R + "LoginName", c.name);
        Type(R + "NickName", c.nick);
        Type(R + "Password", c.pass);
        Type(R + "RePassword", c.repass);
        Type(R + "EmailGroup/Email", c.email);
        screen->GetComponent<kv_SignUp>()->SignUp();
        EXPECT_EQ(Log(), c.message) << c.name << "/" << c.nick;
        // A refused form must not have started a request, so the loop needs no waiting.
        EXPECT_FALSE(screen->isRequesting);
    }
    // The login-name field drops what a login name can't hold.
    Type(R + "LoginName", "ne_o!");
    // The field is filtered during a frame, so one step has to pass before it is read. "ne_o!"
    // loses the underscore and the exclamation mark and becomes "neo", which stays in the field as
    // the login name for the registration below. The nick name may keep its underscore, as "Neo_1"
    // does.
    engine::Engine::Get().Step(1.f / 60.f);
    EXPECT_EQ(ui.ReadValue(R + "LoginName"), "neo");
    Type(R + "NickName", "Neo_1");
    Type(R + "Password", "secret1");
    Type(R + "RePassword", "secret1");
    Type(R + "EmailGroup/Email", "neo@example.com");
    screen->GetComponent<kv_SignUp>()->SignUp();
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "Register success!");
    EXPECT_EQ(screen->CurrentPanel(), 4);
    // Not verified: the sign-in opens the not-active panel.
    Type(std::string(P) + "SignIn/UserName", "neo");
    Type(std::string(P) + "SignIn/Password", "secret1");
    // The credentials are passed directly here. The fields just filled are for the later SignIn()
    // call on the form.
    screen->Login("neo", "secret1");
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "Your account is not active yet, verify your email to active.");
    EXPECT_EQ(screen->CurrentPanel(), 2);
    const auto mails = web->Mailbox("neo@example.com");
    // Exactly one mail is expected, so mails[0] is the verification mail and the refused sign-in
    // has sent no other.
    ASSERT_EQ(mails.size(), 1u);
    const auto at = mails[0].body.find("token=");
    ASSERT_NE(at, std::string::npos);
    // "token=" has 6 characters, so at + 6 is where the token starts, and it runs to the end of
    // the body; text after it in the mail would become part of the token. The call goes straight
    // to the server's handler in place of opening the mailed link.
    web->Handle("kv_Verify", "GET", {{"token", mails[0].body.substr(at + 6)}}, "127.0.0.1");
    // Signed in with remember-me on.
    ui.Get<engine::Toggle>(std::string(P) + "SignIn/Remember")->SetIsOn(true);
    screen->SignIn->SignIn();
    // The panel is still 2 from the refused attempt, so waiting for 3 as well as for the request
    // ensures that the welcome panel is really up.
    ASSERT_TRUE(Until([&] { return screen->CurrentPanel() == 3 && !screen->isRequesting; }));
    EXPECT_EQ(ui.ReadText(std::string(P) + "Welcome/WelcomeText"), "Welcome <b>Neo_1</b>");
    EXPECT_FALSE(ui.Find(std::string(P) + "Welcome/Admin")->activeSelf()) << "not staff";
    EXPECT_EQ(settings->RememberCredentials(), "neo:secret1");
    ASSERT_TRUE(kv_DataBase::Instance()->isLogged());

    // A later visit signs in from the remembered session.
    engine::SceneManager::LoadScene("Boot");
    engine::Engine::Get().Step(1.f / 60.f);
    // The account client outlives the scene and is still signed in. Without this sign-out the
    // isLogged check after the reload would pass even if the remembered entry were ignored.
    kv_DataBase::Instance()->SignOut();
    // Written after the sign-out, so the entry is there for the next visit whatever signing out
    // did to it.
    settings->SetRememberCredentials("neo:secret1");
    engine::Debug::ClearCapture();
    engine::SceneManager::LoadScene("Login");
    ASSERT_TRUE(Until([] { return kv_Gatehold::Instance() && kv_Gatehold::Instance()->isLogin; }));
    EXPECT_TRUE(kv_DataBase::Instance()->isLogged());
    EXPECT_EQ(kv_DataBase::Instance()->LocalUser.LoginName, "neo");

    // Change the password: the remembered entry follows; sign-out deletes it.
    screen = kv_Gatehold::Instance();
    // The pointer was fetched again because the first visit's screen went away with its scene.
    // isLogin can already be true while a request still runs, hence this further wait.
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    const std::string C = std::string(P) + "ChangePassword/";
    const std::pair<std::array<const char*, 3>, const char*> changes[] = {
        {{"", "", ""}, "Password is empty"},
        {{"secret1", "", ""}, "New Password is empty"},
        {{"secret1", "newpass1", ""}, "Confirm password is empty"},
        {{"secret1", "newpass1", "newpass2"}, "New Passwords do not match."},
        {{"secret1", "secret1", "secret1"}, "New password can't be the same as the current."}};
    for (const auto& [fields, message] : changes) {
        Type(C + "Current", fields[0]);
        Type(C + "New", fields[1]);
        Type(C + "Repeat", fields[2]);
        screen->GetComponent<kv_ChangePassword>()->ResetPassword();
        EXPECT_EQ(Log(), message);
    }
    // Only two fields are typed, because the last row of the table left the correct current
    // password in the first one.
    Type(C + "New", "newpass1");
    Type(C + "Repeat", "newpass1");
    screen->GetComponent<kv_ChangePassword>()->ResetPassword();
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "your password has been changed successfully.");
    // Both copies of the password must move together: the remembered entry, or the next visit
    // would sign in with the old one, and the client's own, which CheckAccessToken compares.
    EXPECT_EQ(settings->RememberCredentials(), "neo:newpass1");
    EXPECT_TRUE(kv_DataBase::Instance()->CheckAccessToken("newpass1"));
    screen->SignOut();
    EXPECT_EQ(settings->RememberCredentials(), "");
    EXPECT_FALSE(kv_DataBase::Instance()->isLogged());
    EXPECT_EQ(screen->CurrentPanel(), 0);
}

TEST_F(LoginSceneTest, ResetInTwoStepsThroughTheForms) {
    RegisterUser("neo", "oldpass1", "neo@example.com");
    kv_Gatehold* screen = Open();
    auto* form = screen->GetComponent<kv_ResetPassword>();
    const std::string Q = std::string(P) + "ResetRequest/", K = std::string(P) + "ResetKey/";
    form->SendEmail();
    EXPECT_EQ(Log(), "Email can't be empty.");
    Type(Q + "Email", "neo@example.com");
    form->SendEmail();
    EXPECT_EQ(Log(), "Username can't be empty.");
    Type(Q + "UserName", "neo");
    form->SendEmail();
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "An email with your reset key has ben send to your email-address");
    EXPECT_EQ(screen->CurrentPanel(), 7);
    // The screen holds the key once the request has succeeded. The test takes it from there and
    // then confirms that the mailed text contains the same one.
    const std::string key = screen->GetKey();
    ASSERT_EQ(key.size(), 11u);
    EXPECT_NE(web->Mailbox("neo@example.com").back().body.find(key), std::string::npos);
    struct Case {
        std::string pass, repass, key, message;
    };
    std::string lower = key;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The lower-cased key shows that the comparison respects case. A key without capitals would
    // equal its lower-cased form and be accepted, so in that case an extra letter makes it wrong.
    // The last row carries the right key and the wanted new password, so after the loop only the
    // repeat field needs correcting.
    const Case cases[] = {{"", "", "", "New Password is empty"},
                          {"newpass1", "", "", "Confirm password is empty"},
                          {"newpass1", "newpass1", "", "Key can't be empty"},
                          {"newpass1", "newpass1", lower == key ? key + "x" : lower, "Wrong Reset Key."},
                          {"newpass1", "other", key, "New Passwords do not match."}};
    for (const Case& c : cases) {
        Type(K + "New", c.pass);
        Type(K + "Repeat", c.repass);
        Type(K + "Key", c.key);
        form->ChangePassword();
        EXPECT_EQ(Log(), c.message);
    }
    Type(K + "Repeat", "newpass1");
    form->ChangePassword();
    ASSERT_TRUE(Until([&] { return !screen->isRequesting; }));
    EXPECT_EQ(Log(), "your password has been reset successfully,you can sign in now.");
    EXPECT_EQ(screen->CurrentPanel(), 0);
}

TEST_F(LoginSceneTest, AnOutdatedGameStopsOnItsNotice) {
    // The first server is closed before the same directory is opened again with another game
    // version. The new instance has its own address, so PhpHostPath must be set again before the
    // scene loads and start-up asks for the version.
    web.reset();
    web = platform::webdb::WebDatabase::Open(dir, kSecret, "9.9");
    ASSERT_TRUE(web && web->Start());
    settings->PhpHostPath = web->BaseUrl();
    kv_Gatehold* screen = Open();
    EXPECT_TRUE(screen->OutdatedUI->activeSelf());
    EXPECT_TRUE(engine::Debug::CapturedContains("Outdated version: "));
    // Start-up ends at the version check, so the guest button is not offered.
    EXPECT_FALSE(screen->GuestButton->gameObject()->activeSelf());
}

TEST_F(LoginSceneTest, AnUnreachableServerSaysSoOnTheLoadingWindow) {
    // Open() can't be used in this test: it waits for the loading window to hide, while here the
    // window stays up with the message.
    web->Stop();
    engine::SceneManager::LoadScene("Login");
    ASSERT_TRUE(Until([] { return kv_PortekLoadingWindow::Instance() && kv_PortekLoadingWindow::Instance()->middleText &&
                                  kv_PortekLoadingWindow::Instance()->middleText->text == kv_Gatehold::kUnreachable; }));
    EXPECT_TRUE(Loading()->isShowing());
}

TEST_F(LoginSceneTest, ABannedUserIsStoppedBeforeSigningIn) {
    RegisterUser("neo", "secret1");
    ASSERT_EQ(Direct(Portek::BanUser("neo", "cheating", "8.8.8.8", kSecret)).body, "success");
    kv_Gatehold* screen = Open();
    screen->Login("neo", "secret1");
    ASSERT_TRUE(Until([&] { return screen->Ban->BannedUI->activeSelf(); }));
    EXPECT_EQ(ui.ReadText("LoginCanvas/Banned/Text"),
              "You has been permanently <b>banned</b> from the game due cheating by Admin.");
    EXPECT_FALSE(kv_DataBase::Instance()->isLogged()) << "the ban test comes before the sign-in";
}

} // namespace
