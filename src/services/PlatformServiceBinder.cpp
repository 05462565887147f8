/*
 * Builds the default set of factories and keeps the one live set that the binder's getters call.
 * That set is created on first use and handed out by reference, so replacing a member changes what
 * later calls make, while services already handed out stay as they are.
 */
#include "services/PlatformServiceBinder.h"

#include "services/AnalyticsSinks.h"
#include "services/BackendAuthService.h"

namespace Velqo::Framework::PlatformServices {

namespace {
PlatformServiceBinder::Factories Defaults() {
    PlatformServiceBinder::Factories f;
    f.auth = [] { return std::make_shared<BackendAuthService>(); };
    // The return type is spelled out because the branches give different unique_ptr types and a
    // nullptr, from which no single type could be deduced.
    f.socialLogin = [](Services s) -> std::unique_ptr<ISocialAuthService> {
        switch (s) {
        case Services::iOS: return std::make_unique<GameCenterAuthService>();
        case Services::Google: return std::make_unique<GoogleAuthService>();
        case Services::Facebook: return std::make_unique<FacebookAuthService>();
        }
        return nullptr;
    };
    f.inAppPurchase = [] { return std::make_shared<BackendInAppPurchaseService>(); };
    f.userData = [] { return std::make_shared<BackendUserDataService>(); };
    f.titleData = [] { return std::make_shared<BackendTitleDataService>(); };
    f.store = [] { return std::make_shared<BackendStoreService>(); };
    f.sale = [] { return std::make_shared<BackendSaleService>(); };
    f.inventory = [] { return std::make_shared<BackendInventoryService>(); };
    f.currency = [] { return std::make_shared<BackendCurrencyService>(); };
    f.ad = [] { return std::make_shared<MediationAdService>(); };
    // Both vendors are attached before the service leaves the factory, so they are in place when
    // it is initialized.
    f.analytics = [] {
        auto a = std::make_shared<AnalyticsService>();
        a->RegisterBiVendor(std::make_shared<Velqo_SdkAnalytics>());
        a->RegisterBiVendor(std::make_shared<Velqo_BackendAnalytics>());
        return a;
    };
    f.crashReporter = [] { return std::make_shared<Velqo_CrashReporter>(); };
    // The agent goes in before anyone can start the service, since a token that arrives without an
    // agent is dropped.
    f.notification = [](const std::string& id) {
        auto push = std::make_shared<Velqo_PushNotificationService>(id);
        push->RegisterThirdPartyServerAgent(std::make_shared<Velqo_BackendNotificationServerAgent>());
        return push;
    };
    return f;
}
} // namespace

PlatformServiceBinder::Factories& PlatformServiceBinder::factories() {
    static Factories f = Defaults();
    return f;
}

void PlatformServiceBinder::ResetFactories() { factories() = Defaults(); }

} // namespace Velqo::Framework::PlatformServices
