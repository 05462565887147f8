#pragma once
// Rewarded video ads, made on demand through the facade: the ad service sets up one ad
// object per ad type; the rewarded video reports its availability and the rewards granted.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/events/Signal.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

// Only REWARD_VIDEO has an implementation.
enum class AdType { REWARD_VIDEO = 0, OFFERWALL = 1, INTERSTITIAL = 2, BANNER = 3 };

struct AdReward {
    std::string Id;         // placement name
    std::string RewardType; // reward or currency code
    float RewardValue = 0.f;
    std::optional<std::string> Data; // reward description
};

class IAd {
public:
    virtual ~IAd() = default;
    virtual void Init() = 0;
};

class IVideoRewardAd : public IAd {
public:
    virtual bool IsAdAvailable() = 0;
    virtual Events::Signal<bool>& AdAvailablilityChanged() = 0;
    // "" shows the mediation client's default placement.
    virtual void ShowVideoAd(const std::string& placementName) = 0;
    virtual Events::Signal<AdReward>& GetAdRewardCallback() = 0;
    virtual AdReward GetVideoAdRewardDataForPlacement(const std::string& placementName) = 0;
};

class IAdService : public virtual IService {
public:
    virtual void Init() = 0;
    virtual Events::Signal<bool>& GetOnInitialisedSignal() = 0;
    // A new ad object, already started, for the type; none for a type without an implementation.
    virtual std::shared_ptr<IAd> SetupAdType(AdType adType) = 0;
};

// Stand-in until its own issue brings the mediation client: starts a frame later, sets up a stand-in video.
class MediationAdService : public IAdService {
public:
    std::string ClassName() const override { return "MediationAdService"; }
    void Init() override;
    Events::Signal<bool>& GetOnInitialisedSignal() override { return OnInitialized; }
    std::shared_ptr<IAd> SetupAdType(AdType adType) override;

    Events::Signal<bool> OnInitialized;
    std::vector<std::string> calls;
};

// Stand-in until its own issue brings real videos: none is ever available, so nothing is shown or granted.
class MediationVideoRewardAd : public IVideoRewardAd {
public:
    void Init() override { calls.push_back("Init"); }
    bool IsAdAvailable() override;
    Events::Signal<bool>& AdAvailablilityChanged() override { return AdAvailablilityChangedSignal; }
    void ShowVideoAd(const std::string& placementName) override;
    Events::Signal<AdReward>& GetAdRewardCallback() override { return adRewardSignal; }
    // No placement information: "", "" and 0.
    AdReward GetVideoAdRewardDataForPlacement(const std::string& placementName) override;

    bool isAdAvailable = false;
    Events::Signal<AdReward> adRewardSignal;
    Events::Signal<bool> AdAvailablilityChangedSignal;
    std::vector<std::string> calls;
};

} // namespace Velqo::Framework::PlatformServices
