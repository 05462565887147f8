/*
 * Declares the component behind the sign-in window. Button handlers are the way in, and the
 * private callbacks take the results of the auth calls. The inline handlers show the routing:
 * panel changes go through SwitchScreen, and guest play goes straight to OnAuthFlowCompleted. Each
 * result callback receives a success flag, and account creation, reset and social sign-in also
 * pass a message.
 */
#pragma once
// The main menu's sign-in window ("auth_menu"): e-mail log-in, new account, reset mail,
// social sign-in or guest, all through the platform services' auth service. When the
// player is through it hides itself and hands back to the lobby's version check.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "services/PlatformServices.h"

class Authflow : public engine::Component {
public:
    enum class ScreenState { LOGIN = 0, CREATE_ACCOUNT = 1, CANT_LOGIN = 2 };

    static constexpr const char* LOGGED_IN_KEY = "IS_USER_LOGGED_IN";
    // The limits in these messages are plain text: changing 4-20 or 6 here alters no check, and
    // changing a check does not update the text.
    static constexpr const char* VALID_EMAIL_MESSAGE = "* Please enter a valid email id";
    static constexpr const char* VALID_USERNAME_MESSAGE = "* Username should be 4-20 character long without special characters";
    static constexpr const char* VALID_PASSWORD_MESSAGE = "* Password should be at least 6 character long";
    static constexpr const char* LOGIN_FAILED_MESSAGE = "* Login Failed, Check your email/password";
    static constexpr const char* CHECK_EMAIL_MESSAGE = "Please check your email";

    engine::Ref<Velqo::Framework::PlatformServices::PlatformServices> platformService;
    engine::Ref<engine::GameObject> LoginMenu, CreateNewAccountMenu, CantLoginMenu;
    engine::Ref<engine::GameObject> GooglePlayLoginButton, GameCenterLoginButton, PlayAsGuestButton;
    engine::Ref<engine::InputField> EmailInput_LoginMenu, PasswordInput_LoginMenu;
    engine::Ref<engine::Text> ErrorMessage_LoginMenu;
    engine::Ref<engine::InputField> UsernameInput_CreateAccount, EmailInput_CreateAccount, PasswordInput_CreateAccount;
    engine::Ref<engine::Text> ErrorMessage_CreateAccount;
    engine::Ref<engine::InputField> EmailInput_ResetPassword;
    engine::Ref<engine::Text> ErrorMessage_ResetPassword;
    // Null until assigned and destroyed with the component. Owning them through unique_ptr also
    // makes the component non-copyable.
    std::unique_ptr<Velqo::Framework::PlatformServices::ISocialAuthService> FacebookAuthService, GoogleAuthService,
        GameCenterAuthService;

    void Awake() override;
    void OnEnable() override;

    void OnLoginMenuSubmitButtonClicked();
    void OnLoginMenuCantLoginButtonClicked() { SwitchScreen(ScreenState::CANT_LOGIN); }
    void OnCreateNewAccountClicked() { SwitchScreen(ScreenState::CREATE_ACCOUNT); }
    void OnCreateUserButtonClicked();
    // Both back buttons return to LOGIN; no history of visited panels is needed, because the two
    // other panels are one step away from it.
    void OnCreateNewAccountBackButtonClicked() { SwitchScreen(ScreenState::LOGIN); }
    void OnResetPasswordButtonClicked();
    void OnCantLoginMenuBackButtonClick() { SwitchScreen(ScreenState::LOGIN); }
    // Makes no auth call and does not call SetUserStatusToLoggedIn itself; it goes directly to the
    // completion step.
    void OnPlayAsGuestButtonClick() { OnAuthFlowCompleted(); }
    void OnLoginWithGooglePlayClicked();
    void OnLoginWithGameCenterClicked();
    void OnLoginWithFacebookClicked();
    void CharLengthCheck();
    // Only forwards to UpdateUIBasedOnOS; it does not read the logged-in state itself.
    void CheckUserStatus() { UpdateUIBasedOnOS(); }
    static bool IsPlayerLoggedIn();

    // The three field checks are static, so they judge the field passed in without needing a
    // window instance.
    static bool IsEmailFieldValid(const engine::InputField* field);
    static bool IsPasswordFieldValid(const engine::InputField* field);
    static bool IsUsernameFieldValid(const engine::InputField* field);

private:
    void UpdateUIBasedOnOS();
    void SwitchScreen(ScreenState state);
    std::shared_ptr<Velqo::Framework::PlatformServices::IAuthService> Auth();
    void OnLoginWithEmail(bool success);
    void OnCreateAccount(bool success, std::string message);
    void OnResetPassword(bool success, std::string message);
    void OnSocialLoginCallback(bool status, const std::string& message,
                               Velqo::Framework::PlatformServices::ISocialAuthService* service);
    // Takes a pointer to member, so the caller can name which owned service is meant, for example
    // &Authflow::GoogleAuthService, and one function can serve all three providers.
    void SocialLogin(std::unique_ptr<Velqo::Framework::PlatformServices::ISocialAuthService> Authflow::*slot);
    void SetUserStatusToLoggedIn();
    void OnAuthFlowCompleted();
};
