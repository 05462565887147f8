#pragma once
// The services the start-up brings up after per-player and title data -- analytics, the
// crash reporter, push notifications -- and the real-money purchase service. These are
// their first forms: they start at once (answering on a later frame, as their clients
// do), honour their title-data switches, and record every call.
#include <string>
#include <vector>

#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

// Every call any of these services received, in order (tests).
std::vector<std::string>& LaterServiceCalls();

class IAnalyticsService : public IGameService {
public:
    virtual void SetUserProperties(const std::string& playerId) = 0;
};

class ICrashReporter : public IGameService {};

class INotificationService : public IGameService {};

class AnalyticsService : public IAnalyticsService {
public:
    // The sinks, in the order they were registered.
    std::vector<std::string> sinks;
    std::string ClassName() const override { return "AnalyticsService"; }
    bool IsServiceEnabled() override { return true; }
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    void SetUserProperties(const std::string& playerId) override;
    std::string userId;
};

class Velqo_CrashReporter : public ICrashReporter {
public:
    std::string ClassName() const override { return "Velqo_CrashReporter"; }
    // Off when the title data's switch says false.
    bool IsServiceEnabled() override;
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
};

class Velqo_PushNotificationService : public INotificationService {
public:
    explicit Velqo_PushNotificationService(std::string playerID) : playerId(std::move(playerID)) {}
    std::string ClassName() const override { return "Velqo_PushNotificationService"; }
    // On only when the title data's switch is exactly "true".
    bool IsServiceEnabled() override;
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    std::string playerId;
    std::string serverAgent = "Velqo_BackendNotificationServerAgent";
};

class InAppPurchaseService : public virtual IService {
public:
    // Starts the purchase catalogue fetch.
    virtual void Initialize() = 0;
};

class BackendInAppPurchaseService : public InAppPurchaseService {
public:
    std::string ClassName() const override { return "BackendInAppPurchaseService"; }
    void Initialize() override;
};

} // namespace Velqo::Framework::PlatformServices
