/*
 * Keeps the tile in step with whether a rewarded video can be played. Start, OnEnable, both ad
 * manager signals and the press itself run CheckAndShowAdPlacement, which ends in EnableAdTile or
 * DisableAdTile. Those two set offered_, which the press then reads to decide whether to play.
 */
#include "frontend/menu/MainMenuAdsUIHandler.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "frontend/menu/MenuSupport.h"

namespace ps = Velqo::Framework::PlatformServices;

void MainMenuAdsUIHandler::Awake() {
    RegisterMethod("OnPlayAdButtonClicked", std::function<void()>([this] { OnPlayAdButtonClicked(); }));
}

void MainMenuAdsUIHandler::FindAdManager() {
    if (!adManager) adManager = engine::FindObjectOfType<ps::AdManager>();
}

void MainMenuAdsUIHandler::Start() {
    FindAdManager();
    if (ps::AdManager* ads = adManager.get()) {
        ads->VideoADRewardAwarded.Connect(this, &MainMenuAdsUIHandler::OnVideoAdRewarded);
        ads->AdAvailablilityChanged.Connect(this, &MainMenuAdsUIHandler::OnAdAvailabilityChanged);
        // Records that both signals were connected, so OnDestroy disconnects only after a Start
        // that found a manager.
        listening_ = true;
    }
    CheckAndShowAdPlacement();
}

void MainMenuAdsUIHandler::OnEnable() {
    // Looked up here as well, so this refresh does not depend on Start having run; the lookup is
    // skipped once adManager is set.
    FindAdManager();
    CheckAndShowAdPlacement();
}

void MainMenuAdsUIHandler::OnDestroy() {
    ps::AdManager* ads = adManager.get();
    if (!ads || !listening_) return;
    ads->VideoADRewardAwarded.Disconnect(this, &MainMenuAdsUIHandler::OnVideoAdRewarded);
    ads->AdAvailablilityChanged.Disconnect(this, &MainMenuAdsUIHandler::OnAdAvailabilityChanged);
}

bool MainMenuAdsUIHandler::CheckIfAdServiceIsDisabled() {
    if (!MenuSupport::IsServiceSwitchedOff(kAdService)) return false;
    DisableAdTile();
    return true;
}

void MainMenuAdsUIHandler::CheckAndShowAdPlacement() {
    // The kill switch holds on every refresh, the ad manager's included.
    if (CheckIfAdServiceIsDisabled()) return;
    ps::AdManager* ads = adManager.get();
    if (!ads || !ads->IsVideoAwardAvailable()) {
        DisableAdTile();
        return;
    }
    const ps::AdReward reward = ads->GetVideoAdReward(kPlacement);
    // The amount is written before the overlay comes off, so the tile never opens with an old
    // reward.
    MenuSupport::SetText(rewardValue.get(), MenuSupport::NumberText(reward.RewardValue));
    EnableAdTile();
}

void MainMenuAdsUIHandler::DisableAdTile() {
    offered_ = false;
    MenuSupport::ShowObjectOf(DisableOverlay, true);
    MenuSupport::SetActive(CoinObj, false);
}

void MainMenuAdsUIHandler::EnableAdTile() {
    offered_ = true;
    MenuSupport::ShowObjectOf(DisableOverlay, false);
    MenuSupport::SetActive(CoinObj, true);
}

void MainMenuAdsUIHandler::OnPlayAdButtonClicked() {
    // Availability may have changed since the last refresh, so offered_ is worked out again before
    // it is read.
    CheckAndShowAdPlacement();
    if (!offered_) {
        engine::Debug::LogWarning("MainMenuAdsUIHandler: no video is offered");
        return;
    }
    if (ps::AdManager* ads = adManager.get()) ads->PlayVideoAd(kPlacement);
}
