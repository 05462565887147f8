#pragma once
// Puts the platform services facade behind the campaign's platform interface, so the
// progress record and the respawn counter also reach the back end's per-player data, and
// the campaign's analytics events reach the analytics service.
#include <memory>

#include "campaign/CampaignPlatform.h"

namespace app {

std::shared_ptr<ICampaignPlatform> MakeCampaignPlatform();

} // namespace app
