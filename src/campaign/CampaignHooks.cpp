#include "campaign/CampaignHooks.h"

std::function<bool()>& CampaignHooks::LoadIgnoringMapProgressData() {
    static std::function<bool()> hook = [] { return false; };
    return hook;
}
