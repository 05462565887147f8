/*
 * Tests device and email sign-in, account creation, password reset and social linking through
 * BackendAuthService, against the back end held by the shared fixture. A test connects listeners
 * to the service's signals, makes a call, then pumps frames so that the answer can arrive, since a
 * login has not answered yet when Login returns. The listeners write into locals, which the test
 * compares with the expected events, next to call counts and captured log text. Faults and
 * scripted outcomes are set before the call they are meant to hit. Tests that need a signed-in
 * player go through SignIn first.
 */
#include "services/BackendAuthService.h"
#include "services/SocialAuthServices.h"

#include "ServiceTestSupport.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

class AuthTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        auth = std::make_shared<BackendAuthService>();
    }
    void SignIn() {
        bool ok = false;
        auto token = auth->onLoginSuccess.Connect([&] { ok = true; });
        auth->Login();
        ASSERT_TRUE(FramesUntil([&] { return ok; }));
        // The listener holds a reference to the local ok, so it has to go before this method
        // returns; a later login would otherwise write through a dangling reference.
        auth->onLoginSuccess.Disconnect(token);
    }
    std::shared_ptr<BackendAuthService> auth;
};

TEST_F(AuthTest, DeviceLoginKeepsTheIdsAndIsInitialisedOnlyAfterTheListeners) {
    std::optional<bool> initialisedInListener;
    auth->onLoginSuccess.Connect([&] { initialisedInListener = auth->IsInitialized(); });
    auth->Login();
    // Tests whether the optional holds a value, not the flag inside it: the listener must not have
    // run within the Login call itself.
    EXPECT_FALSE(initialisedInListener);
    ASSERT_TRUE(FramesUntil([&] { return initialisedInListener.has_value(); }));
    // The service marks itself initialised after it has raised onLoginSuccess, so a listener that
    // asks during the signal still gets false.
    EXPECT_FALSE(*initialisedInListener);
    EXPECT_TRUE(auth->IsInitialized());
    EXPECT_EQ(auth->PlayerId(), backend->SignedInPlayerId());
    EXPECT_FALSE(BackendManager::EntityId.empty());
    EXPECT_TRUE(BackendManager::AuthenticationContext);
}

TEST_F(AuthTest, DeviceLoginFailureCarriesTheMessage) {
    backend->SetFault(Call::LoginWithDeviceId, Fault::Fail("Service down"));
    std::vector<std::string> failures;
    auth->onLoginFailure.Connect([&](std::string m) { failures.push_back(m); });
    auth->Login();
    Frames(3);
    // Comparing the whole vector after a fixed number of frames also catches a failure that is
    // raised twice, which waiting for the first one would miss.
    EXPECT_EQ(failures, (std::vector<std::string>{"Service down"}));
    EXPECT_FALSE(auth->IsInitialized());
}

TEST_F(AuthTest, EmailAccountRoundTripKeepsTheDevicePlayerId) {
    SignIn();
    std::string devicePlayer = auth->PlayerId();
    std::vector<std::string> events;
    auth->OnCreateAccount.Connect([&](bool ok, std::string m) { events.push_back("create:" + std::to_string(ok) + m); });
    auth->OnLoginWithEmail.Connect([&](bool ok) { events.push_back("email:" + std::to_string(ok)); });
    auth->OnResetPassword.Connect([&](bool ok, std::string m) { events.push_back("reset:" + std::to_string(ok) + m); });
    const std::string password = "hunter22-secret";
    auth->CreateAccount("ann", "ann@example.org", password);
    Frames(2);
    auth->LoginWithEmailPassword("ann@example.org", password);
    Frames(2);
    auth->LoginWithEmailPassword("ann@example.org", "wrong-password");
    Frames(2);
    auth->ResetPassword("ann@example.org");
    Frames(2);
    // The bool prints as 1 or 0 and the message follows without a separator, so "create:1" means
    // success with an empty message. The second login, with the wrong password, gives "email:0".
    EXPECT_EQ(events, (std::vector<std::string>{"create:1", "email:1", "email:0", "reset:1"}));
    EXPECT_EQ(auth->PlayerId(), devicePlayer);
    ASSERT_EQ(backend->RecoveryMails().size(), 1u);
    EXPECT_FALSE(LogsContain(password));
}

TEST_F(AuthTest, CreateAccountBeforeTheDeviceLoginSendsNoContext) {
    std::vector<std::string> events;
    auth->OnCreateAccount.Connect([&](bool ok, std::string m) { events.push_back(std::to_string(ok) + ":" + m); });
    auth->CreateAccount("ann", "ann@example.org", "password1");
    Frames(2);
    // The refusal still arrives through the signal, so a caller needs no separate path for a
    // missing sign-in.
    EXPECT_EQ(events, (std::vector<std::string>{"0:Not signed in"}));
    EXPECT_TRUE(LogsContain("CreateAccount : Not signed in"));
}

TEST_F(AuthTest, FacebookFailureReachesTheCallerWithoutTheRawResult) {
    auto& fb = platform::social::FacebookClient::Get();
    fb.script = {platform::social::Script::Outcome::Failure, "Network error"};
    // Set although the scripted outcome is a failure, so that the log check at the end has a
    // recognisable token to look for.
    fb.tokenToGrant = "TOKEN-SHOULD-NOT-LEAK";
    FacebookAuthService provider;
    provider.Init();
    std::optional<std::pair<bool, std::string>> answer;
    provider.Login([&](bool ok, const std::string& m) { answer = {ok, m}; });
    ASSERT_TRUE(FramesUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(answer->second, "Facebook Auth Failed: Network error");
    EXPECT_FALSE(LogsContain("TOKEN-SHOULD-NOT-LEAK"));
}

TEST_F(AuthTest, SocialLinksByProviderClass) {
    SignIn();
    std::vector<bool> links;
    auth->OnLinkSocialAccount.Connect([&](bool ok) { links.push_back(ok); });

    GoogleAuthService google;
    google.Init();
    bool googleIn = false;
    google.Login([&](bool ok, const std::string&) { googleIn = ok; });
    ASSERT_TRUE(FramesUntil([&] { return googleIn; }));
    EXPECT_EQ(platform::social::GamesSignInClient::Get().authenticateSilentFlags, (std::vector<bool>{false}));
    auth->LinkSocialAccount(&google);
    Frames(2);
    EXPECT_TRUE(LogsContain("Google account linking successful"));

    GameCenterAuthService gameCenter; // not authenticated: no local user id, the link fails
    auth->LinkSocialAccount(&gameCenter);
    Frames(2);
    EXPECT_TRUE(LogsContain("Google account linking failed: error - 1000 msg - Invalid input parameters details - "));
    EXPECT_EQ(links, (std::vector<bool>{true, false}));

    // A provider of a class the service does not know. It does return a token, so the missing link
    // must come from its type and not from an empty token.
    struct Other : ISocialAuthService {
        void Init() override {}
        void Login(SocialLoginCallback) override {}
        void Logout() override {}
        std::string GetAuthToken() override { return "x"; }
    } other;
    // The counters add up over the whole test and the Google link above has already raised them,
    // so only the difference counts.
    int callsBefore = backend->CallCount(Call::LinkGoogleAccount) + backend->CallCount(Call::LinkGameCenterAccount) +
                      backend->CallCount(Call::LoginWithFacebook);
    auth->LinkSocialAccount(&other);
    Frames(2);
    EXPECT_EQ(backend->CallCount(Call::LinkGoogleAccount) + backend->CallCount(Call::LinkGameCenterAccount) +
                  backend->CallCount(Call::LoginWithFacebook),
              callsBefore);
    EXPECT_EQ(links.size(), 2u);
}

TEST_F(AuthTest, FacebookLinkLogsButRaisesNothing) {
    SignIn();
    std::string player = auth->PlayerId();
    int links = 0;
    auth->OnLinkSocialAccount.Connect([&](bool) { ++links; });
    FacebookAuthService fb;
    // The provider has been neither initialised nor logged in, so the link fails; the outcome
    // shows in the log alone and the player id stays as it was.
    auth->LinkSocialAccount(&fb);
    Frames(2);
    EXPECT_TRUE(LogsContain("Test mage : Link Account with Facebook called"));
    EXPECT_TRUE(LogsContain("Test mage : Link Account with Facebook failed "));
    EXPECT_EQ(links, 0);
    EXPECT_EQ(auth->PlayerId(), player);
}

} // namespace
