/*
 * Holds the string keys that senders and listeners on the event bus share. Both sides should use
 * these constants, because a misspelt literal would still compile and simply name a different
 * event.
 */
#pragma once
// Names of the start-up and purchase milestones on the event bus.

namespace Velqo::Framework::PlatformServices {

struct PlatformServiceEvents {
    static constexpr const char* BASE_AUTH_COMPLETE = "PlatformServiceEvents_BASE_AUTH_COMPLETE";
    static constexpr const char* GAME_SERVICES_INITIALIZED = "PlatformServiceEvents_GAME_SERVICES_INITIALIZED";
};

struct InAppPurchaseEvents {
    static constexpr const char* STORE_INITIALIZED = "InAppPurchaseEvents_StoreInitialized";
    static constexpr const char* STORE_PURCHASEFAILED = "InAppPurchaseEvents_PurchaseFailed";
    static constexpr const char* STORE_PURCHASESUCCESSFUL = "InAppPurchaseEvents_PurchaseSuccessful";
};

} // namespace Velqo::Framework::PlatformServices
