/*
 * Keeps the replaceable switch for ignoring saved progress. Its default answers false, and callers
 * assign through the returned reference to replace it.
 */
#include "campaign/CampaignHooks.h"

#include "engine/SessionState.h"
#include "framework/match/Seams.h"

namespace {
engine::SessionValue<std::function<bool()>> g_loadIgnoringMapProgressData{[] { return false; }};
}

std::function<bool()>& CampaignHooks::LoadIgnoringMapProgressData() { return g_loadIgnoringMapProgressData.get(); }

std::function<bool()> CampaignHooks::LoadIgnoringMapProgressDataInstalled() {
    return Seams::Installed(g_loadIgnoringMapProgressData);
}
