#pragma once
// Stand-ins of the social sign-in clients: a social network, the phone's games sign-in
// and a game centre. Each keeps the state a real client keeps, records its calls and
// answers as scripted, on a later frame. Tokens are theirs to hold; nothing here logs them.
#include <functional>
#include <string>
#include <vector>

namespace platform::social {

// What a sign-in attempt answers.
struct Script {
    enum class Outcome { Success, Failure, Cancel };
    Outcome outcome = Outcome::Success;
    std::string error = "Sign-in failed";
};

struct FacebookLoginResult {
    std::string Error;     // empty on success
    bool Cancelled = false;
    std::string RawResult; // the whole reply, access token included
};

class FacebookClient {
public:
    static FacebookClient& Get();
    void Init() { initCalls++; initialized = true; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> callback);
    void LogOut() { logOutCalls++; accessToken.clear(); }
    // The current access token; empty when signed out.
    const std::string& CurrentAccessToken() const { return accessToken; }

    Script script;
    std::string tokenToGrant = "fb-access-token";
    bool initialized = false;
    int initCalls = 0, loginCalls = 0, logOutCalls = 0;
    std::string accessToken;
};

class GamesSignInClient {
public:
    static GamesSignInClient& Get();
    void Configure(const std::string& scope, bool requestServerAuthCode, bool forceRefresh);
    void Activate() { activated = true; }
    void Authenticate(bool silent, std::function<void(bool, const std::string&)> callback);
    std::string GetServerAuthCode() const { return signedIn ? serverAuthCode : ""; }

    Script script;
    std::string serverAuthCode = "games-server-auth-code";
    std::string scope;
    bool requestsServerAuthCode = false, forcesRefresh = false, activated = false, signedIn = false;
    std::vector<bool> authenticateSilentFlags;
};

class GameCenterClient {
public:
    static GameCenterClient& Get();
    void Authenticate(std::function<void(bool)> callback);
    std::string LocalUserId() const { return authenticated ? localUserId : ""; }

    Script script;
    std::string localUserId = "G:0000001";
    bool authenticated = false;
    int authenticateCalls = 0;
};

// Puts all three back to their first state (tests).
void ResetSocialClients();

} // namespace platform::social
