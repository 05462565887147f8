#pragma once
// On the persistent services object beside the facade: makes the ad service once the
// back-end login succeeded and offers the front end the rewarded video.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "framework/events/Signal.h"
#include "services/AdService.h"
#include "services/IAuthService.h"

namespace Velqo::Framework::PlatformServices {

class PlatformServices;

class AdManager : public engine::Component {
public:
    engine::Ref<PlatformServices> platformServices;

    void Start() override;
    void OnDestroy() override;

    // False until the video exists (before the login succeeded).
    bool IsVideoAwardAvailable();
    // "", "" and 0 until the video exists.
    AdReward GetVideoAdReward(const std::string& placementName);
    // "" shows the mediation client's default placement; logged and ignored before the video exists.
    void PlayVideoAd(const std::string& placementName);

    // After a reward was granted and reported to analytics.
    Events::Signal<> VideoADRewardAwarded;
    Events::Signal<> AdAvailablilityChanged;

    std::shared_ptr<IAdService> adService;
    std::shared_ptr<IVideoRewardAd> videoAward;

private:
    void OnFacadeInitialized();
    void CheckLogin();
    void OnLoginSuccess();
    void MakeAdService();
    void RewardUser(AdReward reward);
    void OnAvailabilityChanged(bool available);
    std::weak_ptr<IAuthService> waitingAuth_;
    bool waitingFacade_ = false;
};

} // namespace Velqo::Framework::PlatformServices
