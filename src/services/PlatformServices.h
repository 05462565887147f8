#pragma once
// The one way into every online feature: the component on the persistent services
// object that signs in with a guest login on the device id, brings the game services up
// one after another and tells the lobby through the event bus when they are all up.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "framework/events/Signal.h"
#include "framework/match/MatchHooks.h"
#include "services/AnalyticsService.h"
#include "services/CrashReporter.h"
#include "services/AdService.h"
#include "services/IAuthService.h"
#include "services/InAppPurchaseService.h"
#include "services/PlatformGameServiceLoader.h"
#include "services/PushNotificationService.h"
#include "services/SocialAuthServices.h"
#include "services/StoreServices.h"
#include "services/TitleDataService.h"
#include "services/UserDataService.h"

namespace Velqo::Framework::PlatformServices {

// It also carries the match layer's analytics: a level's end and camp-fire rests reach the
// analytics service while it exists (after the login), else nothing is sent.
class PlatformServices : public engine::Component, public IMatchAnalytics {
public:
    // The live facade; none before any was created.
    static PlatformServices* Instance();

    Events::Signal<> OnInitialized;
    bool IsInitialized() const { return isInitialized_; }
    LoginMethod loginMode() const { return loginMode_; }

    void Awake() override;
    void OnDestroy() override;

    void Initialize();

    // The held service of an interface; none for one not made yet, and always none for
    // the crash reporter and the push service, which are not handed out. For the
    // on-demand services it is the one the last successful Create call made.
    template <class T>
    std::shared_ptr<T> GetService() const {
        if constexpr (std::is_same_v<T, IAuthService>) return _authService;
        else if constexpr (std::is_same_v<T, InAppPurchaseService>) return _inAppPurchaseService;
        else if constexpr (std::is_same_v<T, IUserDataService>) return _userDataService;
        else if constexpr (std::is_same_v<T, IStoreService>) return _storeService;
        else if constexpr (std::is_same_v<T, IInventoryService>) return _inventoryService;
        else if constexpr (std::is_same_v<T, ICurrencyService>) return _currencyService;
        else if constexpr (std::is_same_v<T, ITitleDataService>) return _titleDataService;
        else if constexpr (std::is_same_v<T, IAnalyticsService>) return _analyticsService;
        else if constexpr (std::is_same_v<T, IAdService>) return _adService;
        else if constexpr (std::is_same_v<T, ISaleService>) return _saleService;
        else return nullptr;
    }

    // The on-demand services. Every call makes a NEW service through the binder, holds it
    // in place of the one GetService gave before, starts it (Initialize; Init for ads) and
    // returns it; an earlier one lives on while its callers hold it. Before Initialize, or
    // when the binder makes nothing (or throws) or the start throws, the call logs an error,
    // returns none and leaves the held service as it was.
    std::shared_ptr<IStoreService> CreateStoreService();
    std::shared_ptr<ISaleService> CreateSaleService();
    std::shared_ptr<IInventoryService> CreateInventoryService();
    std::shared_ptr<ICurrencyService> CreateCurrencyService();
    std::shared_ptr<IAdService> CreateAdService();

    std::unique_ptr<ISocialAuthService> CreateSocialLogin(Services socialService);

    // Per-player data through the facade. None when the per-player data service was
    // never made (a failed login): absent, not "".
    void SetUserData(const std::string& key, const std::string& value);
    std::optional<std::string> GetUserData(const std::string& key);

    void SetLoginModeTo(LoginMethod method) { loginMode_ = method; }
    std::shared_ptr<IAnalyticsService> Analytics() const { return _analyticsService; }

    // the match layer's analytics
    void MissionSuccess(const MissionReport& report) override;
    void MissionFailed(const MissionReport& report) override;
    void CampfireResting(const MissionReport& report) override;

private:
    void OnLoginSuccess();
    void OnLoginFailure(std::string message);
    template <class T, class Make, class StartOp>
    std::shared_ptr<T> CreateOnDemand(const char* operation, std::shared_ptr<T>& held, Make make, StartOp start);

    std::shared_ptr<IAuthService> _authService;
    std::shared_ptr<InAppPurchaseService> _inAppPurchaseService;
    std::shared_ptr<IUserDataService> _userDataService;
    std::shared_ptr<IStoreService> _storeService;
    std::shared_ptr<IInventoryService> _inventoryService;
    std::shared_ptr<ICurrencyService> _currencyService;
    std::shared_ptr<ITitleDataService> _titleDataService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    std::shared_ptr<ICrashReporter> _crashReporter;
    std::shared_ptr<IAdService> _adService;
    std::shared_ptr<ISaleService> _saleService;
    std::shared_ptr<INotificationService> _notificationService;
    std::unique_ptr<PlatformGameServiceLoader> _serviceLoader;
    bool isInitialized_ = false;
    LoginMethod loginMode_ = LoginMethod::GUEST_LOGIN;
};

// On the lobby's connect window: shows why the sign-in failed.
class ConnectPlatformStatus : public engine::Component {
public:
    engine::Ref<PlatformServices> platformService;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Listen();
    void OnLoginFailure(std::string message);
    std::weak_ptr<IAuthService> authService;
    bool waitingForInit_ = false;
};

} // namespace Velqo::Framework::PlatformServices
