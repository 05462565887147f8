/*
 * Keeps the one installed adapter in a function-local static and hands it out while its facade
 * exists.
 */
#include "campaign/CampaignPlatform.h"

std::shared_ptr<ICampaignPlatform>& ICampaignPlatform::Current() {
    static std::shared_ptr<ICampaignPlatform> current;
    return current;
}

std::shared_ptr<ICampaignPlatform> ICampaignPlatform::Facade() {
    const std::shared_ptr<ICampaignPlatform>& p = Current();
    return p && p->Exists() ? p : nullptr;
}
