#pragma once
// The store's rewarded-video tile: offers the video of its placement while one is
// available and the title data's kill switch leaves ads on, and plays it on a press.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "services/AdManager.h"

class MainMenuAdsUIHandler : public engine::Component {
public:
    static constexpr const char* kPlacement = "MAIN_MENU_STORE";
    static constexpr const char* kAdService = "AdService";

    engine::Ref<engine::Text> rewardValue;
    engine::Ref<engine::Image> rewardImage;
    engine::Ref<engine::Image> DisableOverlay; // covers the tile while no video is offered
    engine::Ref<engine::GameObject> CoinObj;
    engine::Ref<Velqo::Framework::PlatformServices::AdManager> adManager;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // The title data's kill switch turns ads off: the tile is disabled and the answer true.
    bool CheckIfAdServiceIsDisabled();
    // Offers the video when one is available and ads are on; disables the tile otherwise.
    void CheckAndShowAdPlacement();
    void DisableAdTile();
    void EnableAdTile();
    void OnPlayAdButtonClicked();
    // The tile offers a video now.
    bool IsOffered() const { return offered_; }

private:
    void OnVideoAdRewarded() { CheckAndShowAdPlacement(); }
    void OnAdAvailabilityChanged() { CheckAndShowAdPlacement(); }
    void FindAdManager();
    bool listening_ = false;
    bool offered_ = false;
};
