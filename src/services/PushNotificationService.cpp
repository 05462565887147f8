/*
 * Connects the push client's tokens to the back end. Initialize checks the client's dependencies
 * and then subscribes; each token that arrives goes to the server agent, which registers it for
 * the player. Callbacks can come after the service or agent has gone, so they hold weak pointers
 * and copied strings. The service and the agent have separate title-data switches: the agent's is
 * read again for each token.
 */
#include "services/PushNotificationService.h"

#include "engine/Debug.h"
#include "platform/backend/BackendClient.h"
#include "platform/clients/PushClient.h"
#include "services/ServiceSwitches.h"
#include "services/TitleDataService.h"

namespace Velqo::Framework::PlatformServices {
namespace push = platform::push;
namespace backend = platform::backend;

bool Velqo_BackendNotificationServerAgent::IsServiceEnabled() {
    return TitleTextSwitch(TitleDataKeys::PushBackendAgentEnabled);
}

// There is nothing to start, so the answer comes within the call, and OnTokenReceived therefore
// registers its token without a wait.
void Velqo_BackendNotificationServerAgent::Initialize(std::function<void(bool)> callback) {
    if (callback) callback(true);
}

void Velqo_BackendNotificationServerAgent::RegisterForPushNotification(const std::string& token,
                                                                      const std::string& playerId) {
    if (token.empty() || playerId.empty()) return;
    // Copied into both callbacks, so they can write their line without the agent being alive. A
    // failed registration is logged and not repeated here.
    const std::string prefix = ClassName() + " : ";
    auto client = backend::Client();
    if (!client) {
        engine::Debug::Log(prefix + "Push registration failed");
        return;
    }
    client->AndroidDevicePushNotificationRegistration(
        {token, true, ConfirmationMessage},
        [prefix](const backend::Empty&) { engine::Debug::Log(prefix + "Push registration successful"); },
        [prefix](const backend::BackendError&) { engine::Debug::Log(prefix + "Push registration failed"); });
}

// Zero stands for no subscription. If the dependency check failed, both ids are still zero and
// nothing is removed.
Velqo_PushNotificationService::~Velqo_PushNotificationService() {
    auto& client = push::PushClient::Get();
    if (int id = tokenSubscription_.load()) client.Remove(id);
    if (int id = messageSubscription_.load()) client.Remove(id);
}

bool Velqo_PushNotificationService::IsServiceEnabled() { return TitleTextSwitch(TitleDataKeys::PushServiceEnabled); }

// There is room for one agent; a second call replaces the first.
void Velqo_PushNotificationService::RegisterThirdPartyServerAgent(std::shared_ptr<INotificationServerAgent> agent) {
    serverAgent = std::move(agent);
}

void Velqo_PushNotificationService::Initialize(std::function<void(bool)> callback) {
    // A strong pointer in the client's stored handlers would keep the service alive, and its
    // destructor, which removes them, would never run.
    std::weak_ptr<Velqo_PushNotificationService> self = WeakSelf(this);
    const std::string name = ClassName();
    push::PushClient::Get().CheckAndFixDependenciesAsync([self, callback, name](push::DependencyStatus s) {
        if (s != push::DependencyStatus::Available) {
            engine::Debug::LogError(name + " : Could not resolve all push notification dependencies: " +
                                    platform::clients::ToString(s));
            if (callback) callback(false);
            return;
        }
        // The push client delivers on the main thread; the service may be gone by then.
        if (auto me = self.lock()) {
            auto& client = push::PushClient::Get();
            me->tokenSubscription_ = client.AddTokenReceived([self](const push::TokenReceivedEventArgs& e) {
                if (auto s = self.lock()) s->OnTokenReceived(e.Token);
            });
            me->messageSubscription_ = client.AddMessageReceived([self](const push::MessageReceivedEventArgs& e) {
                if (auto s = self.lock()) s->OnMessageReceived(e.From);
            });
        }
        // Reached even when the service is gone, so whoever waits for the start still gets an
        // answer.
        if (callback) callback(true);
    });
}

void Velqo_PushNotificationService::OnTokenReceived(const std::string& token) {
    engine::Debug::Log(ClassName() + " : Received Registration Token");
    // The local copy keeps this agent alive through the call even if another one is registered
    // meanwhile.
    auto agent = serverAgent;
    if (!agent || !agent->IsServiceEnabled()) return;
    std::weak_ptr<INotificationServerAgent> weakAgent = agent;
    // Token and player id are captured as they are now; a later SetPlayerId does not alter this
    // registration.
    agent->Initialize([weakAgent, token, playerId = playerID](bool ok) {
        if (auto a = weakAgent.lock(); a && ok) a->RegisterForPushNotification(token, playerId);
    });
}

void Velqo_PushNotificationService::OnMessageReceived(const std::string& from) {
    engine::Debug::Log(ClassName() + " : Received a new message from: " + from);
}

} // namespace Velqo::Framework::PlatformServices
