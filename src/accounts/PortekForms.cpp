/*
 * Runs the login screen's forms: sign-in, registration, password reset and password change, plus
 * two small field helpers. A submit method copies the field texts, stops at the first failed check
 * with a message, and otherwise hands the values to the kv_Gatehold screen, which carries on from
 * there. The forms find that screen lazily and keep it in their Login reference. The reset form
 * works in two steps that share state: SendEmail stores the user name that ChangePassword later
 * needs.
 */
#include "accounts/PortekForms.h"

#include <re2/re2.h>

#include "accounts/kv_DataBaseUtils.h"
#include "accounts/kv_Gatehold.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

using ORVO::Portek::RememberMeBehave;

namespace {
// A missing field reads as empty, so a form's own empty check reports it. The static string gives
// the returned reference something that outlives the call.
const std::string& TextOf(const engine::Ref<engine::InputField>& field) {
    static const std::string none;
    return field ? field->text() : none;
}
// Does nothing without a screen, so callers can report a failure before they have checked the
// pointer.
void Say(kv_Gatehold* screen, const std::string& text) {
    if (screen) screen->SetLogText(text);
}
// Shown on the message line and logged.
void SayAndLog(kv_Gatehold* screen, const std::string& text) {
    Say(screen, text);
    engine::Debug::Log(text);
}
// Stores the result in the caller's reference, so the scene is searched only while that reference
// is empty. Returns null when no screen is found, and the next call searches again.
kv_Gatehold* FindScreen(engine::Ref<kv_Gatehold>& login) {
    if (!login) login = engine::FindObjectOfType<kv_Gatehold>(true);
    return login.get();
}
} // namespace

bool PortekPatterns::IsEmail(const std::string& text) {
    static const RE2 pattern(
        R"(^[-!#$%&'*+/0-9=?A-Z^_a-z{|}~](\.?[-!#$%&'*+/0-9=?A-Z^_a-z{|}~])*@[a-zA-Z](-?[a-zA-Z0-9])*(\.[a-zA-Z](-?[a-zA-Z0-9])*)+$)");
    return RE2::FullMatch(text, pattern);
}

bool PortekPatterns::IsLoginName(const std::string& text) {
    static const RE2 pattern("^[a-zA-Z0-9_ ]+$");
    return RE2::FullMatch(text, pattern);
}

// Stricter than IsLoginName, which also accepts the underscore: "a_b c!" becomes "ab c".
std::string PortekPatterns::NameFieldFilter(const std::string& text) {
    static const RE2 pattern("[^a-zA-Z0-9 ]");
    std::string out = text;
    RE2::GlobalReplace(&out, pattern, "");
    return out;
}

// ---------------------------------------------------------------- sign-in

void kv_SignIn::Awake() {
    if (!Login) Login = kv_Gatehold::Instance();
    RegisterMethod("DoSignIn", std::function<void()>([this] { DoSignIn(); }));
    const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    if (!settings) return;
    // A non-empty stored value ticks the toggle in every remember mode, but it is put into the
    // name field only in RememberUserName mode, where the stored value is a user name.
    const std::string stored = settings->RememberCredentials();
    if (RememberToggle) RememberToggle->SetIsOnWithoutNotify(!stored.empty());
    if (settings->rememberMeBehave == RememberMeBehave::RememberUserName && !stored.empty() && UserNameInput)
        UserNameInput->SetTextWithoutNotify(stored);
}

// Clears the password whenever the form is disabled, so it is not still filled in when the form is
// shown again. The user name stays.
void kv_SignIn::OnDisable() {
    if (PasswordInput) PasswordInput->SetTextWithoutNotify("");
}

// The entry point for the button. While the loading window is showing, a further press is ignored,
// so it cannot start a second request; SignIn itself has no such guard.
void kv_SignIn::DoSignIn() {
    if (auto* loading = kv_PortekLoadingWindow::Instance(); loading && loading->isShowing()) return;
    SignIn();
}

// True means that the request was handed to the screen, not that the login succeeded. False means
// that there is no screen or a field is empty.
bool kv_SignIn::SignIn() {
    if (!Login) Login = kv_Gatehold::Instance();
    if (!Login) return false;
    // These are copies, so the name saved below is the one that was sent even if the fields change
    // during Login.
    const std::string user = TextOf(UserNameInput), pass = TextOf(PasswordInput);
    if (user.empty()) {
        SayAndLog(Login.get(), "User name can't be empty, please write your user name");
        return false;
    }
    if (pass.empty()) {
        SayAndLog(Login.get(), "Password can't be empty, please write your password");
        return false;
    }
    Login->Login(user, pass);
    const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    // Saves the name right after the request is handed over, without looking at its outcome, and
    // only if the toggle is on.
    if (settings && settings->rememberMeBehave == RememberMeBehave::RememberUserName && RememberMe())
        settings->SetRememberCredentials(user);
    return true;
}

// Fills the statistics from the account record. Each text is optional, so a layout may leave some
// out. The clan name is hidden through its parent, which takes the whole row with it.
void kv_SignIn::OnLogin(const LoginUserInfo& info) {
    if (KillStatic) KillStatic->text = std::to_string(info.Kills);
    if (Deathstatic) Deathstatic->text = std::to_string(info.Deaths);
    if (ScoreStatic) ScoreStatic->text = std::to_string(info.Score);
    if (CoinsText) CoinsText->text = std::to_string(info.Coins);
    if (PlayTimeStatic) PlayTimeStatic->text = kv_DataBaseUtils::TimeFormat(static_cast<float>(info.PlayTime));
    if (ClanNameText && ClanNameText->transform()->parent()) ClanNameText->transform()->parent()->gameObject()->SetActive(false);
}

bool kv_SignIn::RememberMe() const { return RememberToggle && RememberToggle->isOn(); }

void kv_SignIn::ResetFields() {
    if (PasswordInput) PasswordInput->SetTextWithoutNotify("");
    if (UserNameInput) UserNameInput->SetTextWithoutNotify("");
}

void kv_SignIn::SetCredentials(const std::string& user, const std::string& pass) {
    if (UserNameInput) UserNameInput->SetTextWithoutNotify(user);
    if (PasswordInput) PasswordInput->SetTextWithoutNotify(pass);
}

// ---------------------------------------------------------------- registration

void kv_SignUp::Awake() {
    FindScreen(Login);
    RegisterMethod("SignUp", std::function<void()>([this] { SignUp(); }));
    // Limits typing in the login-name field only; the nick name has no limit set here.
    if (UserNameInput) UserNameInput->characterLimit = MaxNameLenght;
    const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    // Without e-mail verification the address is not used, so the field's parent, and with it the
    // whole row, is hidden.
    if (settings && !settings->RequiredEmailVerification && EmailInput && EmailInput->transform()->parent())
        EmailInput->transform()->parent()->gameObject()->SetActive(false);
}

// Cleans the login name every frame, which also catches pasted text. The field is written only
// when the filter removed something, so ordinary typing is left alone.
void kv_SignUp::Update() {
    if (!UserNameInput) return;
    const std::string filtered = PortekPatterns::NameFieldFilter(UserNameInput->text());
    if (filtered != UserNameInput->text()) UserNameInput->SetText(filtered);
}

void kv_SignUp::SignUp() {
    kv_Gatehold* screen = FindScreen(Login);
    const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    if (!screen || !settings) return;
    const std::string name = TextOf(UserNameInput), nick = TextOf(NickNameInput), pass = TextOf(PasswordInput),
                      repass = TextOf(RePasswordInput), email = TextOf(EmailInput);
    // Takes two texts because the shown and the logged wording can differ, as they do for the nick
    // name.
    auto fail = [&](const std::string& text, const std::string& logged) {
        Say(screen, text);
        engine::Debug::Log(logged);
    };
    if (name.empty()) return fail("Login name is empty", "Login name is empty");
    if (nick.empty()) return fail("Nick name is empty", "Nick Name is empty");
    if (pass.empty()) return fail("Password is empty", "Password is empty");
    if (repass.empty()) return fail("Re-password is empty", "Re-password is empty");
    // The address is checked only when verification is required; otherwise the hidden row would
    // block every registration.
    if (settings->RequiredEmailVerification) {
        if (email.empty()) return fail("Email is empty", "Email is empty");
        if (!PortekPatterns::IsEmail(email))
            return fail("The given email is not a email format.", "The given email is not a email format.");
    }
    // Counts characters rather than bytes, so a password with multi-byte letters is measured as
    // the player sees it. From here on failures are shown but not logged.
    if (static_cast<int>(kv_DataBaseUtils::CharCount(pass)) < settings->MinPasswordLenght)
        return Say(screen, "your password must be at least <b>" + std::to_string(settings->MinPasswordLenght) + "</b> characters");
    if (pass != repass) return Say(screen, "Passwords doesn't match.");
    // Two characters are refused and three are accepted. The upper limit comes from the field's
    // characterLimit.
    if (kv_DataBaseUtils::CharCount(name) <= 2) return Say(screen, "Login name need have at least 3 or more characters length.");
    if (!PortekPatterns::IsLoginName(name)) return Say(screen, "Login Name contain not allowed characters.");
    if (!PortekPatterns::IsLoginName(nick)) return Say(screen, "Nick Name contain not allowed characters.");
    // Only the nick name goes through the word filter, and only if the settings switch it on.
    if (settings->FilterUserNames && settings->FilterName(nick))
        return Say(screen, "Your nick name is or contain an word that is not allowed.");
    if (nick == name) return Say(screen, "Nick name can't be same as Login Name.");
    // Text left in the e-mail field is dropped when verification is off, so the screen gets an
    // empty address.
    screen->SinUp(name, nick, pass, settings->RequiredEmailVerification ? email : "");
}

// ---------------------------------------------------------------- password reset

void kv_ResetPassword::Awake() {
    FindScreen(Login);
    RegisterMethod("SendEmail", std::function<void()>([this] { SendEmail(); }));
    RegisterMethod("ChangePassword", std::function<void()>([this] { ChangePassword(); }));
}

void kv_ResetPassword::SendEmail() {
    kv_Gatehold* screen = FindScreen(Login);
    // Kept in the member, not a local, because ChangePassword needs the same name in the second
    // step. It is overwritten on every press, even when a check below fails.
    user = TextOf(UsernameInput);
    const std::string email = TextOf(EmailInput);
    if (email.empty()) return Say(screen, "Email can't be empty.");
    if (user.empty()) return Say(screen, "Username can't be empty.");
    if (screen) screen->RequestNewPassword(user, email);
}

void kv_ResetPassword::ChangePassword() {
    kv_Gatehold* screen = FindScreen(Login);
    if (!screen) return;
    const std::string pass = TextOf(NewPassInput), repass = TextOf(ReNewPassInput), key = TextOf(KeyInput);
    if (pass.empty()) return SayAndLog(screen, "New Password is empty");
    if (repass.empty()) return SayAndLog(screen, "Confirm password is empty");
    if (key.empty()) return SayAndLog(screen, "Key can't be empty");
    // The typed key must equal the one held by the screen. This comes before the user-name check,
    // so a wrong key is reported first.
    if (key != screen->GetKey()) return Say(screen, "Wrong Reset Key.");
    // The name is empty if SendEmail has not stored one in this component. The change cannot be
    // tied to an account then, so the player is sent to another panel.
    if (user.empty()) {
        Say(screen, "Has logged out, please try again");
        screen->ChangePanel(6);
        return;
    }
    if (pass != repass) return SayAndLog(screen, "New Passwords do not match.");
    // Removes an earlier failure message before the request goes out.
    Say(screen, "");
    screen->ResetPassword(user, pass);
}

// ---------------------------------------------------------------- password change

void kv_ChangePassword::Awake() {
    FindScreen(Login);
    RegisterMethod("ResetPassword", std::function<void()>([this] { ResetPassword(); }));
    RegisterMethod("Open", std::function<void()>([this] { Open(); }));
}

void kv_ChangePassword::ResetPassword() {
    kv_Gatehold* screen = FindScreen(Login);
    if (!screen) return;
    const std::string current = TextOf(CurrentPassInput), pass = TextOf(NewPassInput), repass = TextOf(ReNewPassInput);
    if (current.empty()) return SayAndLog(screen, "Password is empty");
    if (pass.empty()) return SayAndLog(screen, "New Password is empty");
    if (repass.empty()) return SayAndLog(screen, "Confirm password is empty");
    // The repeat is compared before the old password, so a typing slip is reported as a mismatch
    // first.
    if (pass != repass) return SayAndLog(screen, "New Passwords do not match.");
    if (pass == current) return Say(screen, "New password can't be the same as the current.");
    screen->ChangePassword(current, pass);
}

void kv_ChangePassword::Open() {
    if (kv_Gatehold* screen = FindScreen(Login)) screen->ChangePanel(5);
}

// ---------------------------------------------------------------- field helpers

namespace ORVO::Portek {

void kv_PasswordField::Awake() { RegisterMethod("Switch", std::function<void()>([this] { Switch(); })); }

// Flips the field between hidden and readable. The icon follows the new state: a field that was
// hidden gets VisibleIcon, one that was readable gets HideIcon.
void kv_PasswordField::Switch() {
    if (!inputField) return;
    const bool hidden = inputField->contentType == engine::ContentType::Password;
    inputField->contentType = hidden ? engine::ContentType::Standard : engine::ContentType::Password;
    if (iconImg) iconImg->sprite = hidden ? VisibleIcon : HideIcon;
    // Puts the same text back after the content type has changed, using the variant without
    // notification because the value is not edited.
    inputField->SetTextWithoutNotify(inputField->text());
}

void kv_SubmitButton::Awake() { _button = GetComponent<engine::Button>(); }

// Makes the submit key act like a click on this object's button. The button is looked up again if
// Awake found none, and a press is ignored while it is not interactable.
void kv_SubmitButton::Update() {
    if (!engine::Input::GetKeyDown(submitKey)) return;
    if (!_button) _button = GetComponent<engine::Button>();
    if (!_button || !_button->IsInteractable()) return;
    // Selects the button before invoking it, so the selection has moved here by the time the
    // handlers run.
    engine::EventSystem::current().SetSelectedGameObject(gameObject());
    _button->onClick.Invoke();
}

} // namespace ORVO::Portek
