/*
 * Declares the back-end form of the sign-in interface: callers start a login or account request
 * here, and the inherited signals are there to carry the results.
 */
#pragma once
#include "services/IAuthService.h"

namespace Velqo::Framework::PlatformServices {

class BackendAuthService : public IAuthService {
public:
    std::string ClassName() const override { return "BackendAuthService"; }
    void Login() override;
    void LoginWithEmailPassword(const std::string& email, const std::string& password) override;
    void Logout() override {}
    void CreateAccount(const std::string& username, const std::string& email, const std::string& password) override;
    bool IsInitialized() override { return isAuthInitialized; }
    void LinkSocialAccount(ISocialAuthService* socialAuthService) override;
    void ResetPassword(const std::string& email) override;
    std::string PlayerId() override;

private:
    // IsInitialized returns this flag as it stands and starts no login itself.
    bool isAuthInitialized = false;
};

} // namespace Velqo::Framework::PlatformServices
