/*
 * Scripted sign-in clients. Each login or authenticate call records itself at once, then posts a
 * closure that reads the script only when the queue runs it, so a script changed in between still
 * decides the answer. Client state is updated before the callback, which can therefore already
 * read the new token or flag.
 */
#include "platform/backend/SocialClients.h"

#include <utility>

#include "platform/backend/AnswerQueue.h"

namespace platform::social {
using Outcome = Script::Outcome;

FacebookClient& FacebookClient::Get() {
    static FacebookClient client;
    return client;
}
GamesSignInClient& GamesSignInClient::Get() {
    static GamesSignInClient client;
    return client;
}
GameCenterClient& GameCenterClient::Get() {
    static GameCenterClient client;
    return client;
}

// Assigns fresh values into the same static objects, so references obtained from Get() stay valid.
// Answers already posted are not withdrawn here.
void ResetSocialClients() {
    FacebookClient::Get() = FacebookClient{};
    GamesSignInClient::Get() = GamesSignInClient{};
    GameCenterClient::Get() = GameCenterClient{};
}

void FacebookClient::LogInWithReadPermissions(const std::vector<std::string>&,
                                              std::function<void(const FacebookLoginResult&)> callback) {
    loginCalls++;
    backend::AnswerQueue::Get().Post([this, callback = std::move(callback)] {
        FacebookLoginResult r;
        if (script.outcome == Outcome::Success) {
            // Only success writes the token; a failed or cancelled login leaves an earlier one in
            // place.
            accessToken = tokenToGrant;
            r.RawResult = R"({"access_token":")" + accessToken + R"(","granted":"public_profile"})";
        } else {
            // Cancel gives Cancelled = true and a fixed text; Failure gives false and the script's
            // own error.
            r.Cancelled = script.outcome == Outcome::Cancel;
            r.Error = r.Cancelled ? "User cancelled login" : script.error;
            r.RawResult = R"({"error":")" + r.Error + R"(","access_token":")" + tokenToGrant + R"("})";
        }
        if (callback) callback(r);
    });
}

void GamesSignInClient::Configure(const std::string& s, bool requestServerAuthCode, bool forceRefresh) {
    scope = s;
    requestsServerAuthCode = requestServerAuthCode;
    forcesRefresh = forceRefresh;
}

void GamesSignInClient::Authenticate(bool silent, std::function<void(bool, const std::string&)> callback) {
    authenticateSilentFlags.push_back(silent);
    backend::AnswerQueue::Get().Post([this, callback = std::move(callback)] {
        // Any outcome but Success also ends an earlier sign-in, after which GetServerAuthCode()
        // returns an empty string.
        signedIn = script.outcome == Outcome::Success;
        std::string message = signedIn ? "Authenticated" : script.outcome == Outcome::Cancel ? "Canceled" : script.error;
        if (callback) callback(signedIn, message);
    });
}

void GameCenterClient::Authenticate(std::function<void(bool)> callback) {
    authenticateCalls++;
    backend::AnswerQueue::Get().Post([this, callback = std::move(callback)] {
        authenticated = script.outcome == Outcome::Success;
        if (callback) callback(authenticated);
    });
}

} // namespace platform::social
