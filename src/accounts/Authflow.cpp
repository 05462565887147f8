/*
 * Runs the sign-in screens: checks what was typed, hands it to the platform's auth service and
 * waits for the answer in a callback. Email login, account creation and social login all end in
 * SetUserStatusToLoggedIn, which hides the screen, stores the logged-in flag and tells the lobby.
 * A failed check or answer instead writes to the message line of the menu concerned and leaves the
 * player there. The platform service is fetched on enabling, and requests made without it either
 * stop quietly or report a failed login.
 */
#include "accounts/Authflow.h"

#include <idn2.h>
#include <re2/re2.h>

#include "accounts/kv_DataBaseUtils.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "platform/prefs/PlayerPrefs.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {
// An unassigned message line is skipped, so callers need not test their widgets first.
void Say(const engine::Ref<engine::Text>& line, const std::string& text) {
    if (line) line->text = text;
}
// A missing field reads as empty text, which fails the email, password and username checks, so no
// request is sent from an incomplete screen.
std::string TextOf(const engine::InputField* field) { return field ? field->text() : std::string(); }
} // namespace

// The handlers become callable by these strings, so a renamed string breaks whoever invokes it by
// name even though the code still compiles.
void Authflow::Awake() {
    RegisterMethod("OnLoginMenuSubmitButtonClicked", std::function<void()>([this] { OnLoginMenuSubmitButtonClicked(); }));
    RegisterMethod("OnLoginMenuCantLoginButtonClicked", std::function<void()>([this] { OnLoginMenuCantLoginButtonClicked(); }));
    RegisterMethod("OnCreateNewAccountClicked", std::function<void()>([this] { OnCreateNewAccountClicked(); }));
    RegisterMethod("OnCreateUserButtonClicked", std::function<void()>([this] { OnCreateUserButtonClicked(); }));
    RegisterMethod("OnCreateNewAccountBackButtonClicked",
                   std::function<void()>([this] { OnCreateNewAccountBackButtonClicked(); }));
    RegisterMethod("OnResetPasswordButtonClicked", std::function<void()>([this] { OnResetPasswordButtonClicked(); }));
    RegisterMethod("OnCantLoginMenuBackButtonClick", std::function<void()>([this] { OnCantLoginMenuBackButtonClick(); }));
    RegisterMethod("OnPlayAsGuestButtonClick", std::function<void()>([this] { OnPlayAsGuestButtonClick(); }));
    RegisterMethod("OnLoginWithGooglePlayClicked", std::function<void()>([this] { OnLoginWithGooglePlayClicked(); }));
    RegisterMethod("OnLoginWithGameCenterClicked", std::function<void()>([this] { OnLoginWithGameCenterClicked(); }));
    RegisterMethod("OnLoginWithFacebookClicked", std::function<void()>([this] { OnLoginWithFacebookClicked(); }));
    RegisterMethod("CharLengthCheck", std::function<void()>([this] { CharLengthCheck(); }));
    RegisterMethod("CheckUserStatus", std::function<void()>([this] { CheckUserStatus(); }));
}

void Authflow::OnEnable() {
    // The lookup happens until it succeeds once; if the platform is not there yet, the next enable
    // tries again. Facebook's service is made here and kept, while the other two are made afresh
    // on each click.
    if (!platformService) {
        platformService = ps::PlatformServices::Instance();
        if (platformService) FacebookAuthService = platformService->CreateSocialLogin(ps::Services::Facebook);
    }
    UpdateUIBasedOnOS();
}

void Authflow::UpdateUIBasedOnOS() {
    // The game's phones are Android: the games sign-in button there.
    if (engine::Application::isMobilePlatform() && GooglePlayLoginButton) GooglePlayLoginButton->SetActive(true);
}

// Comparing each menu with one state keeps at most one of the three active. Missing menus are
// skipped.
void Authflow::SwitchScreen(ScreenState state) {
    if (LoginMenu) LoginMenu->SetActive(state == ScreenState::LOGIN);
    if (CreateNewAccountMenu) CreateNewAccountMenu->SetActive(state == ScreenState::CREATE_ACCOUNT);
    if (CantLoginMenu) CantLoginMenu->SetActive(state == ScreenState::CANT_LOGIN);
}

// Looked up anew for each request and possibly null, so every caller tests the result.
std::shared_ptr<ps::IAuthService> Authflow::Auth() {
    return platformService ? platformService->GetService<ps::IAuthService>() : nullptr;
}

bool Authflow::IsPlayerLoggedIn() { return platform::PlayerPrefs::GetInt(LOGGED_IN_KEY, 0) == 1; }

// ---------------------------------------------------------------- field checks

bool Authflow::IsEmailFieldValid(const engine::InputField* field) {
    // Works on a copy: the domain is turned into its ASCII form for the pattern check, while the
    // request handlers send the text as typed.
    std::string text = TextOf(field);
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return false;
    const auto at = text.find('@');
    // Text without an @, or ending in one, skips the conversion and is left for the pattern to
    // reject.
    if (at != std::string::npos && at + 1 < text.size()) {
        char* ascii = nullptr;
        const std::string domain = text.substr(at + 1);
        const int rc = idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NONTRANSITIONAL);
        if (rc != IDN2_OK) {
            if (ascii) idn2_free(ascii);
            return false;
        }
        text = text.substr(0, at + 1) + ascii;
        idn2_free(ascii);
    }
    static const RE2 pattern(R"((?i)^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    return RE2::FullMatch(text, pattern);
}

bool Authflow::IsPasswordFieldValid(const engine::InputField* field) {
    return kv_DataBaseUtils::CharCount(TextOf(field)) >= 6;
}

bool Authflow::IsUsernameFieldValid(const engine::InputField* field) {
    static const RE2 pattern("^[a-zA-Z0-9 ]*$");
    const std::string text = TextOf(field);
    const size_t n = kv_DataBaseUtils::CharCount(text);
    // The length test is what rejects empty and very short names, since the pattern alone also
    // matches empty text. Both bounds are inclusive.
    return n >= 4 && n <= 20 && RE2::FullMatch(text, pattern);
}

void Authflow::CharLengthCheck() {
    struct Cap {
        engine::InputField* field;
        const engine::Ref<engine::Text>* line;
        size_t max;
        const char* message;
    };
    // Each row joins a field, the message line of its own menu, its limit and the notice. The rows
    // point into this component and are used only during this call.
    const Cap caps[] = {
        {EmailInput_LoginMenu.get(), &ErrorMessage_LoginMenu, 50, "Maximum Email length is 50"},
        {PasswordInput_LoginMenu.get(), &ErrorMessage_LoginMenu, 25, "Maximum password length is 25"},
        {EmailInput_CreateAccount.get(), &ErrorMessage_CreateAccount, 50, "Maximum Email length is 50"},
        {PasswordInput_CreateAccount.get(), &ErrorMessage_CreateAccount, 25, "Maximum password length is 25"},
        {UsernameInput_CreateAccount.get(), &ErrorMessage_CreateAccount, 22, "Maximum username length is 22"},
        {EmailInput_ResetPassword.get(), &ErrorMessage_ResetPassword, 50, "Maximum Email length is 50"},
    };
    for (const Cap& cap : caps) {
        // Only the first field over its limit is handled, because the function returns after
        // cutting it. A 53-character login email is cut to 50; a second overlong field waits for
        // the next call.
        if (!cap.field || kv_DataBaseUtils::CharCount(cap.field->text()) <= cap.max) continue;
        Say(*cap.line, cap.message);
        cap.field->SetTextWithoutNotify(kv_DataBaseUtils::FirstChars(cap.field->text(), cap.max));
        return;
    }
}

// ---------------------------------------------------------------- requests

void Authflow::OnLoginMenuSubmitButtonClicked() {
    // Checks run in order and the first failure is the one shown, with nothing sent.
    if (!IsEmailFieldValid(EmailInput_LoginMenu.get())) return Say(ErrorMessage_LoginMenu, VALID_EMAIL_MESSAGE);
    if (!IsPasswordFieldValid(PasswordInput_LoginMenu.get())) return Say(ErrorMessage_LoginMenu, VALID_PASSWORD_MESSAGE);
    auto auth = Auth();
    if (!auth) return Say(ErrorMessage_LoginMenu, LOGIN_FAILED_MESSAGE);
    auth->LoginWithEmailPassword(TextOf(EmailInput_LoginMenu.get()), TextOf(PasswordInput_LoginMenu.get()));
    auth->OnLoginWithEmail.Connect(this, &Authflow::OnLoginWithEmail);
}

void Authflow::OnLoginWithEmail(bool success) {
    if (success) SetUserStatusToLoggedIn();
    else Say(ErrorMessage_LoginMenu, LOGIN_FAILED_MESSAGE);
}

void Authflow::OnCreateUserButtonClicked() {
    if (!IsEmailFieldValid(EmailInput_CreateAccount.get())) return Say(ErrorMessage_CreateAccount, VALID_EMAIL_MESSAGE);
    if (!IsUsernameFieldValid(UsernameInput_CreateAccount.get()))
        return Say(ErrorMessage_CreateAccount, VALID_USERNAME_MESSAGE);
    if (!IsPasswordFieldValid(PasswordInput_CreateAccount.get()))
        return Say(ErrorMessage_CreateAccount, VALID_PASSWORD_MESSAGE);
    auto auth = Auth();
    if (!auth) return;
    auth->CreateAccount(TextOf(UsernameInput_CreateAccount.get()), TextOf(EmailInput_CreateAccount.get()),
                        TextOf(PasswordInput_CreateAccount.get()));
    auth->OnCreateAccount.Connect(this, &Authflow::OnCreateAccount);
}

void Authflow::OnCreateAccount(bool success, std::string message) {
    if (success) SetUserStatusToLoggedIn();
    else Say(ErrorMessage_CreateAccount, message);
}

void Authflow::OnResetPasswordButtonClicked() {
    if (!IsEmailFieldValid(EmailInput_ResetPassword.get())) return Say(ErrorMessage_ResetPassword, VALID_EMAIL_MESSAGE);
    auto auth = Auth();
    if (!auth) return;
    auth->ResetPassword(TextOf(EmailInput_ResetPassword.get()));
    auth->OnResetPassword.Connect(this, &Authflow::OnResetPassword);
}

void Authflow::OnResetPassword(bool success, std::string message) {
    Say(ErrorMessage_ResetPassword, success ? std::string(CHECK_EMAIL_MESSAGE) : message);
}

// Takes the member that holds the service, not just the service, so the callback can compare the
// member's current content with the one it started. The Ref lets it notice that the component
// itself is gone before touching it.
void Authflow::SocialLogin(std::unique_ptr<ps::ISocialAuthService> Authflow::*slot) {
    ps::ISocialAuthService* service = (this->*slot).get();
    if (!service) return;
    engine::Ref<Authflow> self(this);
    // The answer of a service this screen has since replaced is not looked at.
    service->Login([self, slot, service](bool status, const std::string& message) {
        if (self && (self.get()->*slot).get() == service) self->OnSocialLoginCallback(status, message, service);
    });
}

void Authflow::OnLoginWithGooglePlayClicked() {
    if (!platformService) return;
    // Assigning the new service destroys the one from an earlier click. If none could be made,
    // SocialLogin finds an empty slot and returns.
    GoogleAuthService = platformService->CreateSocialLogin(ps::Services::Google);
    SocialLogin(&Authflow::GoogleAuthService);
}

void Authflow::OnLoginWithGameCenterClicked() {
    if (!platformService) return;
    GameCenterAuthService = platformService->CreateSocialLogin(ps::Services::iOS);
    SocialLogin(&Authflow::GameCenterAuthService);
}

void Authflow::OnLoginWithFacebookClicked() { SocialLogin(&Authflow::FacebookAuthService); }

void Authflow::OnSocialLoginCallback(bool status, const std::string& message, ps::ISocialAuthService* service) {
    if (!status) return Say(ErrorMessage_LoginMenu, message);
    // The link comes first, while the slot still owns the service. Without an auth service the
    // link is skipped but the player still counts as logged in.
    if (auto auth = Auth()) auth->LinkSocialAccount(service);
    SetUserStatusToLoggedIn();
}

void Authflow::SetUserStatusToLoggedIn() {
    gameObject()->SetActive(false);
    // Stored before the lobby is told, so IsPlayerLoggedIn already answers true to anything the
    // lobby does in response.
    platform::PlayerPrefs::SetInt(LOGGED_IN_KEY, 1);
    OnAuthFlowCompleted();
}

void Authflow::OnAuthFlowCompleted() {
    if (!enabled()) return;
    gameObject()->SetActive(false);
    if (kv_LobbyUI* lobby = kv_LobbyUI::Instance()) lobby->OnAuthFlowCompleted();
}
