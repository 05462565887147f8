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
#include "services/IAuthService.h"
#include "services/LaterServices.h"
#include "services/PlatformGameServiceLoader.h"
#include "services/SocialAuthServices.h"
#include "services/TitleDataService.h"
#include "services/UserDataService.h"

namespace Velqo::Framework::PlatformServices {

class PlatformServices : public engine::Component {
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
    // the crash reporter and the push service, which are not handed out.
    template <class T>
    std::shared_ptr<T> GetService() const {
        if constexpr (std::is_same_v<T, IAuthService>) return _authService;
        else if constexpr (std::is_same_v<T, InAppPurchaseService>) return _inAppPurchaseService;
        else if constexpr (std::is_same_v<T, IUserDataService>) return _userDataService;
        else if constexpr (std::is_same_v<T, ITitleDataService>) return _titleDataService;
        else if constexpr (std::is_same_v<T, IAnalyticsService>) return _analyticsService;
        else return nullptr;
    }

    std::unique_ptr<ISocialAuthService> CreateSocialLogin(Services socialService);

    // Per-player data through the facade. None when the per-player data service was
    // never made (a failed login): absent, not "".
    void SetUserData(const std::string& key, const std::string& value);
    std::optional<std::string> GetUserData(const std::string& key);

    void SetLoginModeTo(LoginMethod method) { loginMode_ = method; }
    std::shared_ptr<IAnalyticsService> Analytics() const { return _analyticsService; }

private:
    void OnLoginSuccess();
    void OnLoginFailure(std::string message);

    std::shared_ptr<IAuthService> _authService;
    std::shared_ptr<InAppPurchaseService> _inAppPurchaseService;
    std::shared_ptr<IUserDataService> _userDataService;
    std::shared_ptr<ITitleDataService> _titleDataService;
    std::shared_ptr<IAnalyticsService> _analyticsService;
    std::shared_ptr<ICrashReporter> _crashReporter;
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
