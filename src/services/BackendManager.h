#pragma once
// The back end's identifiers of the signed-in player, and the back-end project's
// configuration. The player's ids are written only by the device login.
#include <memory>
#include <string>

#include "platform/backend/BackendClient.h"

namespace Velqo::Framework::PlatformServices {

struct BackendManager {
    static inline std::string BackendPlayerId;
    static inline std::shared_ptr<const platform::backend::AuthenticationContext> AuthenticationContext;
    static inline std::string EntityId;
    static inline std::string EntityType;
    // configuration of the back-end project in use
    static inline std::string TitleId;
    static inline std::string EmailTemplateId;
    static inline std::string StoreCatalogVersion = "Arsenal";
    static inline std::string SaleStoreId = "Sale";
    static inline std::string VideoRewardAdAppId = "brawler-rewarded-video";
    static inline std::string VideoRewardAdPlacementName = "MAIN_MENU_STORE";

    // Forgets the signed-in player (tests, a new run in the same process).
    static void ResetSession() {
        BackendPlayerId.clear();
        AuthenticationContext.reset();
        EntityId.clear();
        EntityType.clear();
    }
};

} // namespace Velqo::Framework::PlatformServices
