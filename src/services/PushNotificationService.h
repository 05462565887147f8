#pragma once
// Push notifications: the push service starts the push-messaging client and hands each
// registration token it receives to its server agent, which registers it with the back end
// for the signed-in player. Tokens are never logged.
#include <atomic>
#include <memory>
#include <string>

#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

class INotificationServerAgent : public IGameService {
public:
    virtual void RegisterForPushNotification(const std::string& token, const std::string& playerId) = 0;
};

class INotificationService : public IGameService {
public:
    virtual void SetPlayerId(const std::string& id) = 0;
    virtual void RegisterThirdPartyServerAgent(std::shared_ptr<INotificationServerAgent> agent) = 0;
};

class Velqo_BackendNotificationServerAgent final : public INotificationServerAgent {
public:
    static constexpr const char* ConfirmationMessage = "Push notifications registered successfully";

    std::string ClassName() const override { return "Velqo_BackendNotificationServerAgent"; }
    // Title data text switch (on only when exactly "true").
    bool IsServiceEnabled() override;
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    // Nothing when either is empty.
    void RegisterForPushNotification(const std::string& token, const std::string& playerId) override;
};

class Velqo_PushNotificationService final : public INotificationService {
public:
    explicit Velqo_PushNotificationService(std::string playerId) : playerID(std::move(playerId)) {}
    ~Velqo_PushNotificationService() override;
    Velqo_PushNotificationService(const Velqo_PushNotificationService&) = delete;
    Velqo_PushNotificationService& operator=(const Velqo_PushNotificationService&) = delete;

    std::string ClassName() const override { return "Velqo_PushNotificationService"; }
    // Title data text switch (on only when exactly "true").
    bool IsServiceEnabled() override;
    // The client's dependency check, answered on its worker thread, which subscribes to the
    // client's tokens and messages; false when the dependencies are not available.
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    void SetPlayerId(const std::string& id) override { playerID = id; }
    void RegisterThirdPartyServerAgent(std::shared_ptr<INotificationServerAgent> agent) override;

    const std::string& PlayerId() const { return playerID; }
    std::shared_ptr<INotificationServerAgent> ServerAgent() const { return serverAgent; }

private:
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& from);

    std::shared_ptr<INotificationServerAgent> serverAgent;
    std::string playerID;
    // Subscriptions with the push client, made on its worker thread.
    std::atomic<int> tokenSubscription_{0};
    std::atomic<int> messageSubscription_{0};
};

} // namespace Velqo::Framework::PlatformServices
