/*
 * Brings up the rewarded video in stages and passes its signals on to the front end. Start waits
 * for the facade, CheckLogin waits for the sign-in, and MakeAdService then creates the ad service
 * and its video; a stage that is already complete is passed straight through. Until videoAward is
 * set, the public calls answer with false, an empty reward or a warning.
 */
#include "services/AdManager.h"

#include "engine/Debug.h"
#include "services/PlatformServices.h"

namespace Velqo::Framework::PlatformServices {

void AdManager::Start() {
    if (!platformServices) platformServices = PlatformServices::Instance();
    if (!platformServices) {
        engine::Debug::LogError("AdManager : no platform services facade; no video ads");
        return;
    }
    if (platformServices->IsInitialized()) {
        CheckLogin();
    } else {
        waitingFacade_ = true;
        platformServices->OnInitialized.Connect(this, &AdManager::OnFacadeInitialized);
    }
}

void AdManager::OnFacadeInitialized() {
    // The wait ends with the first signal; staying connected would run CheckLogin again on a later
    // one.
    if (platformServices) platformServices->OnInitialized.Disconnect(this, &AdManager::OnFacadeInitialized);
    waitingFacade_ = false;
    CheckLogin();
}

void AdManager::CheckLogin() {
    auto auth = platformServices ? platformServices->GetService<IAuthService>() : nullptr;
    if (!auth) return;
    if (auth->IsInitialized()) {
        MakeAdService();
        return;
    }
    // Held weakly, so waiting for the sign-in does not keep the auth service alive. It also tells
    // OnDestroy which service still has a connection to remove.
    waitingAuth_ = auth;
    auth->onLoginSuccess.Connect(this, &AdManager::OnLoginSuccess);
}

void AdManager::OnLoginSuccess() {
    if (auto auth = waitingAuth_.lock()) auth->onLoginSuccess.Disconnect(this, &AdManager::OnLoginSuccess);
    waitingAuth_.reset();
    MakeAdService();
}

void AdManager::MakeAdService() {
    if (adService || !platformServices) return; // made once
    adService = platformServices->CreateAdService();
    if (!adService) return;
    // The cast gives null both when no ad object was made and when the object is not a rewarded
    // video.
    videoAward = std::dynamic_pointer_cast<IVideoRewardAd>(adService->SetupAdType(AdType::REWARD_VIDEO));
    if (!videoAward) {
        engine::Debug::LogError("AdManager : the ad service has no rewarded video");
        return;
    }
    videoAward->GetAdRewardCallback().Connect(this, &AdManager::RewardUser);
    videoAward->AdAvailablilityChanged().Connect(this, &AdManager::OnAvailabilityChanged);
}

void AdManager::OnDestroy() {
    if (waitingFacade_ && platformServices)
        platformServices->OnInitialized.Disconnect(this, &AdManager::OnFacadeInitialized);
    // The lock yields nothing if no sign-in was awaited, if it already happened, or if the service
    // is gone.
    if (auto auth = waitingAuth_.lock()) auth->onLoginSuccess.Disconnect(this, &AdManager::OnLoginSuccess);
    if (videoAward) {
        videoAward->GetAdRewardCallback().Disconnect(this, &AdManager::RewardUser);
        videoAward->AdAvailablilityChanged().Disconnect(this, &AdManager::OnAvailabilityChanged);
    }
}

bool AdManager::IsVideoAwardAvailable() { return videoAward && videoAward->IsAdAvailable(); }

AdReward AdManager::GetVideoAdReward(const std::string& placementName) {
    if (!videoAward) return AdReward{"", "", 0.f, std::nullopt};
    return videoAward->GetVideoAdRewardDataForPlacement(placementName);
}

void AdManager::PlayVideoAd(const std::string& placementName) {
    if (!videoAward) {
        engine::Debug::LogWarning("AdManager : no video ad before the sign-in; nothing is shown");
        return;
    }
    videoAward->ShowVideoAd(placementName);
}

void AdManager::RewardUser(AdReward reward) {
    auto analytics = platformServices ? platformServices->Analytics() : nullptr;
    if (analytics) {
        // The cast drops a fraction, so 12.9 is reported as 12.
        const int amount = static_cast<int>(reward.RewardValue);
        if (reward.RewardType == "CO")
            analytics->LogGoldInBIEvent("Ad", amount);
        else
            analytics->LogSilverInBIEvent("Ad", amount);
    }
    // Goes out even without analytics, since only the report depends on that service.
    VideoADRewardAwarded.Dispatch();
}

// The flag is dropped here; a listener asks IsVideoAwardAvailable for the current state.
void AdManager::OnAvailabilityChanged(bool) { AdAvailablilityChanged.Dispatch(); }

} // namespace Velqo::Framework::PlatformServices
