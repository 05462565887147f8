#pragma once
// The social sign-in providers. Made only through the facade's CreateSocialLogin, which calls Init first.
#include <functional>
#include <string>

namespace Velqo::Framework::PlatformServices {

using SocialLoginCallback = std::function<void(bool, const std::string&)>;

class ISocialAuthService {
public:
    virtual ~ISocialAuthService() = default;
    virtual void Init() = 0;
    virtual void Login(SocialLoginCallback loginCallback) = 0;
    virtual void Logout() = 0;
    virtual std::string GetAuthToken() = 0;
};

class FacebookAuthService : public ISocialAuthService {
public:
    void Init() override;
    void Login(SocialLoginCallback loginCallback) override;
    void Logout() override;
    // The link uses the social client's current access token instead.
    std::string GetAuthToken() override { return ""; }
    const std::string& message() const { return _message; }

private:
    std::string _message;
    SocialLoginCallback LoginCallback;
};

class GoogleAuthService : public ISocialAuthService {
public:
    void Init() override;
    void Login(SocialLoginCallback loginCallback) override;
    // Not supported by the games sign-in client.
    void Logout() override;
    std::string GetAuthToken() override;
};

class GameCenterAuthService : public ISocialAuthService {
public:
    void Init() override {}
    void Login(SocialLoginCallback loginCallback) override;
    void Logout() override {}
    std::string GetAuthToken() override { return ""; }
};

} // namespace Velqo::Framework::PlatformServices
