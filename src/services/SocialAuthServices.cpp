/*
 * Adapts three sign-in clients to one callback form, a success flag with a message. Each login
 * hands the request to a shared client object and reports when that client answers.
 */
#include "services/SocialAuthServices.h"

#include <stdexcept>
#include <utility>

#include "engine/Debug.h"
#include "platform/backend/SocialClients.h"

namespace Velqo::Framework::PlatformServices {
using platform::social::FacebookClient;
using platform::social::GameCenterClient;
using platform::social::GamesSignInClient;

void FacebookAuthService::Init() { FacebookClient::Get().Init(); }

void FacebookAuthService::Login(SocialLoginCallback loginCallback) {
    // Kept as a member, so a second Login before the first has answered replaces the first
    // caller's callback.
    LoginCallback = std::move(loginCallback);
    FacebookClient::Get().LogInWithReadPermissions({}, [this](const platform::social::FacebookLoginResult& result) {
        // An empty error text is what counts as success here; for example, an Error of "denied"
        // gives false and the message "Facebook Auth Failed: denied".
        bool ok = result.Error.empty();
        if (ok) {
            _message = "Facebook sign-in complete";
            engine::Debug::Log(_message);
        } else {
            // The raw result carries the access token: it stays out of logs and the panel.
            _message = "Facebook Auth Failed: " + result.Error;
            engine::Debug::LogError(_message);
        }
        if (LoginCallback) LoginCallback(ok, _message);
    });
}

void FacebookAuthService::Logout() { FacebookClient::Get().LogOut(); }

// The configuration is set before the client is activated, and CreateSocialLogin runs this before
// the caller can log in.
void GoogleAuthService::Init() {
    auto& client = GamesSignInClient::Get();
    client.Configure("profile", true, false);
    client.Activate();
}

void GoogleAuthService::Login(SocialLoginCallback loginCallback) {
    // The callback moves into the closure, so the answer does not depend on this object still
    // existing.
    GamesSignInClient::Get().Authenticate(false, [cb = std::move(loginCallback)](bool ok, const std::string& message) {
        if (ok) GamesSignInClient::Get().GetServerAuthCode();
        if (cb) cb(ok, message);
    });
}

void GoogleAuthService::Logout() {
    engine::Debug::LogError("GoogleAuthService : Logout is not implemented");
}

std::string GoogleAuthService::GetAuthToken() { return GamesSignInClient::Get().GetServerAuthCode(); }

void GameCenterAuthService::Login(SocialLoginCallback loginCallback) {
    // The client reports no text, so the message is empty on failure too and callers have to go by
    // the flag.
    GameCenterClient::Get().Authenticate([cb = std::move(loginCallback)](bool ok) {
        if (cb) cb(ok, "");
    });
}

} // namespace Velqo::Framework::PlatformServices
