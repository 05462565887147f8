#pragma once
// Sign-in to the hosted back end: the silent device-id guest login, e-mail login and
// account creation, password recovery, and links to social identities.
#include <string>

#include "framework/events/Signal.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

enum class LoginMethod { FACEBOOK_LOGIN = 1, GOOGLE_LOGIN = 2, GAME_CENTER_LOGIN = 3, GUEST_LOGIN = 4 };
const char* ToString(LoginMethod method);

// Social sign-in providers.
enum class Services { iOS = 0, Google = 1, Facebook = 2 };

class ISocialAuthService;

class IAuthService : public virtual IService {
public:
    Events::Signal<> onLoginSuccess;
    Events::Signal<std::string> onLoginFailure;
    Events::Signal<bool, std::string> OnCreateAccount;
    Events::Signal<bool> OnLinkSocialAccount;
    Events::Signal<bool> OnLoginWithEmail;
    Events::Signal<bool, std::string> OnResetPassword;

    virtual void Login() = 0;
    virtual void LoginWithEmailPassword(const std::string& email, const std::string& password) = 0;
    virtual void Logout() = 0;
    virtual void CreateAccount(const std::string& username, const std::string& email, const std::string& password) = 0;
    virtual bool IsInitialized() = 0;
    virtual void LinkSocialAccount(ISocialAuthService* socialAuthService) = 0;
    virtual void ResetPassword(const std::string& email) = 0;
    virtual std::string PlayerId() = 0;
};

} // namespace Velqo::Framework::PlatformServices
