/*
 * Routes each request for a service through a replaceable function object, so callers depend on
 * the interfaces alone. The getters share one static set of factories, keep no service themselves
 * and pass on what the factory returns, including null or an exception. Holding the result, and
 * starting it, is up to the caller.
 */
#pragma once
// Decides which implementation answers each service interface. Every call makes a new
// object. The factories can be replaced (tests make any service fail this way);
// ResetFactories puts the back-end implementations back.
#include <functional>
#include <memory>
#include <string>

#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "services/CrashReporter.h"
#include "services/IAuthService.h"
#include "services/InAppPurchaseService.h"
#include "services/PushNotificationService.h"
#include "services/SocialAuthServices.h"
#include "services/StoreServices.h"
#include "services/TitleDataService.h"
#include "services/UserDataService.h"

namespace Velqo::Framework::PlatformServices {

class PlatformServiceBinder {
public:
    // One maker for each interface. A member left empty throws std::bad_function_call when its
    // getter runs, so a replacement set has to fill every member that will be used.
    struct Factories {
        std::function<std::shared_ptr<IAuthService>()> auth;
        // Gives a unique_ptr where the others give a shared_ptr: the caller is the sole owner of a
        // social login.
        std::function<std::unique_ptr<ISocialAuthService>(Services)> socialLogin;
        std::function<std::shared_ptr<InAppPurchaseService>()> inAppPurchase;
        std::function<std::shared_ptr<IUserDataService>()> userData;
        std::function<std::shared_ptr<ITitleDataService>()> titleData;
        std::function<std::shared_ptr<IStoreService>()> store;
        std::function<std::shared_ptr<ISaleService>()> sale;
        std::function<std::shared_ptr<IInventoryService>()> inventory;
        std::function<std::shared_ptr<ICurrencyService>()> currency;
        std::function<std::shared_ptr<IAdService>()> ad;
        std::function<std::shared_ptr<IAnalyticsService>()> analytics;
        std::function<std::shared_ptr<ICrashReporter>()> crashReporter;
        std::function<std::shared_ptr<INotificationService>(const std::string&)> notification;
    };
    // A mutable reference to the live set: assigning to a member takes effect from the next getter
    // call. Tests that replace one should call ResetFactories afterwards, or the replacement stays
    // for the rest of the process.
    static Factories& factories();
    static void ResetFactories();

    static std::shared_ptr<IAuthService> GetAuthService() { return factories().auth(); }
    // Nothing for a provider without an implementation.
    static std::unique_ptr<ISocialAuthService> GetSocialLogin(Services s) { return factories().socialLogin(s); }
    static std::shared_ptr<InAppPurchaseService> GetInAppPurchaseService() { return factories().inAppPurchase(); }
    static std::shared_ptr<IUserDataService> GetUserDataService() { return factories().userData(); }
    static std::shared_ptr<ITitleDataService> GetTitleDataService() { return factories().titleData(); }
    static std::shared_ptr<IStoreService> GetStoreService() { return factories().store(); }
    static std::shared_ptr<ISaleService> GetSaleService() { return factories().sale(); }
    static std::shared_ptr<IInventoryService> GetInventoryService() { return factories().inventory(); }
    static std::shared_ptr<ICurrencyService> GetCurrencyService() { return factories().currency(); }
    static std::shared_ptr<IAdService> GetAdService() { return factories().ad(); }
    static std::shared_ptr<IAnalyticsService> GetAnalyticsService() { return factories().analytics(); }
    static std::shared_ptr<ICrashReporter> GetCrashReporterService() { return factories().crashReporter(); }
    // Needs the player's id at creation, so the facade asks for this service after the login has
    // succeeded.
    static std::shared_ptr<INotificationService> GetNotificationService(const std::string& playerID) {
        return factories().notification(playerID);
    }
};

} // namespace Velqo::Framework::PlatformServices
