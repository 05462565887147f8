/*
 * Signs the player in to the back end, manages the e-mail account and links social accounts. The
 * requests share one pattern: a weak pointer to the service is captured, WithBackend supplies the
 * client, and the answer returns later through a callback, in most cases as a dispatched event.
 * Login comes first, because it stores the player id, authentication context and entity in
 * BackendManager, where account creation, PlayerId and the telemetry sink read them.
 */
#include "services/BackendAuthService.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "platform/backend/AnswerQueue.h"
#include "platform/backend/SocialClients.h"
#include "services/BackendCall.h"
#include "services/BackendManager.h"
#include "services/SocialAuthServices.h"

namespace Velqo::Framework::PlatformServices {
namespace backend = platform::backend;

// Returns string literals, which live as long as the program, so the caller neither copies nor
// frees them.
const char* ToString(LoginMethod method) {
    switch (method) {
    case LoginMethod::FACEBOOK_LOGIN: return "FACEBOOK_LOGIN";
    case LoginMethod::GOOGLE_LOGIN: return "GOOGLE_LOGIN";
    case LoginMethod::GAME_CENTER_LOGIN: return "GAME_CENTER_LOGIN";
    case LoginMethod::GUEST_LOGIN: return "GUEST_LOGIN";
    }
    // Reached only by a value that matches no case, for example one cast from a number.
    return "";
}

void BackendAuthService::Login() {
    // The answer can arrive after the service is gone. A weak pointer lets the callback notice
    // that and do nothing, where a captured this would dangle and a shared pointer would prolong
    // the service's life.
    auto self = WeakSelf(this);
    auto onError = [self](const backend::BackendError& e) {
        auto me = self.lock();
        if (!me) return;
        engine::Debug::LogError("PlatformServices :: BackendAuthService : Login : " + e.ErrorMessage);
        me->onLoginFailure.Dispatch(e.ErrorMessage);
    };
    // The error handler is given both to the request and to WithBackend, so a failure from either
    // takes the same path. The outer lambda captures by reference and must therefore run before
    // this method returns; the answer handlers run later and capture by value.
    WithBackend(
        [&](backend::IBackendClient& c) {
            c.LoginWithDeviceId({engine::SystemInfo::deviceUniqueIdentifier(), true},
                                [self](const backend::LoginResult& r) {
                                    auto me = self.lock();
                                    if (!me) return;
                                    // These fields are shared by the whole program and are written
                                    // before the success event, so a listener can already call
                                    // PlayerId or create an account.
                                    BackendManager::BackendPlayerId = r.PlayerId;
                                    BackendManager::AuthenticationContext = r.Context;
                                    BackendManager::EntityId = r.Entity.Id;
                                    BackendManager::EntityType = r.Entity.Type;
                                    me->onLoginSuccess.Dispatch();
                                    me->isAuthInitialized = true;
                                },
                                onError);
        },
        onError);
}

void BackendAuthService::LoginWithEmailPassword(const std::string& email, const std::string& password) {
    auto self = WeakSelf(this);
    // One handler for both outcomes. Listeners learn only yes or no: the error text is not passed
    // on, and the login result is not written to BackendManager, whose fields stay as Login left
    // them.
    auto answer = [self](bool ok) {
        if (auto me = self.lock()) me->OnLoginWithEmail.Dispatch(ok);
    };
    auto onError = [answer](const backend::BackendError&) { answer(false); };
    WithBackend(
        [&](backend::IBackendClient& c) {
            c.LoginWithEmail({email, password, BackendManager::TitleId},
                             [answer](const backend::LoginResult&) { answer(true); }, onError);
        },
        onError);
}

// Adds a name and password to the player who is already signed in; it doesn't sign anyone in.
void BackendAuthService::CreateAccount(const std::string& username, const std::string& email,
                                       const std::string& password) {
    auto self = WeakSelf(this);
    auto onError = [self](const backend::BackendError& e) {
        auto me = self.lock();
        if (!me) return;
        engine::Debug::LogError("PlatformServices :: BackendAuthService : CreateAccount : " + e.ErrorMessage);
        me->OnCreateAccount.Dispatch(false, e.ErrorMessage);
    };
    WithBackend(
        [&](backend::IBackendClient& c) {
            // The context comes from Login, which has to have succeeded earlier. The request takes
            // e-mail, password, user name, while this method takes user name first; all three are
            // strings, so a mix-up would compile.
            c.AddUsernamePassword({email, password, username, BackendManager::AuthenticationContext},
                                  [self](const backend::AddUsernamePasswordResult&) {
                                      if (auto me = self.lock()) me->OnCreateAccount.Dispatch(true, "");
                                  },
                                  onError);
        },
        onError);
}

void BackendAuthService::ResetPassword(const std::string& email) {
    auto self = WeakSelf(this);
    auto onError = [self](const backend::BackendError& e) {
        auto me = self.lock();
        if (!me) return;
        engine::Debug::LogError("PlatformServices :: BackendAuthService : ResetPassword : " + e.ErrorMessage);
        me->OnResetPassword.Dispatch(false, e.ErrorMessage);
    };
    WithBackend(
        [&](backend::IBackendClient& c) {
            // Success means that the back end accepted the request for the recovery e-mail. The
            // password itself is unchanged at this point.
            c.SendAccountRecoveryEmail({email, BackendManager::EmailTemplateId, BackendManager::TitleId},
                                       [self](const backend::Empty&) {
                                           if (auto me = self.lock()) me->OnResetPassword.Dispatch(true, "");
                                       },
                                       onError);
        },
        onError);
}

// The concrete type of the service decides which request is sent. A null pointer or another kind
// of service fails every cast, so the method returns without a request or an event.
void BackendAuthService::LinkSocialAccount(ISocialAuthService* social) {
    auto self = WeakSelf(this);
    auto linkFailed = [self](const backend::BackendError& e) {
        engine::Debug::LogError("Google account linking failed: error - " + std::to_string(static_cast<int>(e.Error)) +
                                " msg - " + e.ErrorMessage + " details - " + e.ErrorDetails);
        // Only the event needs the service; the error is logged even when the service no longer
        // exists.
        if (auto me = self.lock()) me->OnLinkSocialAccount.Dispatch(false);
    };
    if (auto* google = dynamic_cast<GoogleAuthService*>(social)) {
        // Read into a local before the request is built. The outer lambda uses it by reference,
        // which holds only while this block is running.
        std::string code = google->GetAuthToken();
        WithBackend(
            [&](backend::IBackendClient& c) {
                c.LinkGoogleAccount({code, true},
                                    [self](const backend::Empty&) {
                                        engine::Debug::Log("Google account linking successful");
                                        if (auto me = self.lock()) me->OnLinkSocialAccount.Dispatch(true);
                                    },
                                    linkFailed);
            },
            linkFailed);
    } else if (dynamic_cast<GameCenterAuthService*>(social)) {
        // The id comes from the platform's client and not from the service passed in; here the
        // cast only selects the branch.
        std::string id = platform::social::GameCenterClient::Get().LocalUserId();
        WithBackend(
            [&](backend::IBackendClient& c) {
                c.LinkGameCenterAccount({id, false},
                                        [self](const backend::Empty&) {
                                            if (auto me = self.lock()) me->OnLinkSocialAccount.Dispatch(true);
                                        },
                                        linkFailed);
            },
            linkFailed);
    } else if (dynamic_cast<FacebookAuthService*>(social)) {
        engine::Debug::Log("Test mage : Link Account with Facebook called");
        auto failed = [](const backend::BackendError& e) {
            engine::Debug::LogError("Test mage : Link Account with Facebook failed " + e.ErrorMessage);
        };
        std::string token = platform::social::FacebookClient::Get().CurrentAccessToken();
        WithBackend(
            [&](backend::IBackendClient& c) {
                c.LoginWithFacebook({token, false},
                                    [](const backend::LoginResult&) {
                                        engine::Debug::Log("Test mage : Link Account with Facebook success");
                                    },
                                    failed);
            },
            failed);
    }
}

// Returns a copy of the shared field, so every instance gives the same answer. Until a Login has
// succeeded, it is whatever the field held before.
std::string BackendAuthService::PlayerId() { return BackendManager::BackendPlayerId; }

} // namespace Velqo::Framework::PlatformServices
