#pragma once
// Rewarded video ads, made on demand through the facade: the ad service sets up one ad
// object per ad type; the rewarded video reports its availability and the rewards granted.
// Main thread only: the mediation client and the back end answer there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/events/Signal.h"
#include "platform/backend/BackendClient.h"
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

// The ad service over the ads mediation client.
class MediationAdService : public IAdService {
public:
    // The mediation client's application key (8 lower-case hexadecimal digits): configuration.
    static inline std::string ApplicationKey = "1a6f3b2c";

    std::string ClassName() const override { return "MediationAdService"; }
    // Starts the client with the key; OnInitialized says whether it took the key, a frame later.
    void Init() override;
    Events::Signal<bool>& GetOnInitialisedSignal() override { return OnInitialized; }
    std::shared_ptr<IAd> SetupAdType(AdType adType) override;

    Events::Signal<bool> OnInitialized;
    std::vector<std::string> calls;
};

// The rewarded video: the mediation client shows it; the back end's placement says how many
// views are left, hears the video's activity and grants the reward.
class MediationVideoRewardAd : public IVideoRewardAd, public std::enable_shared_from_this<MediationVideoRewardAd> {
public:
    ~MediationVideoRewardAd() override;
    void Init() override;
    bool IsAdAvailable() override;
    Events::Signal<bool>& AdAvailablilityChanged() override { return AdAvailablilityChangedSignal; }
    void ShowVideoAd(const std::string& placementName) override;
    Events::Signal<AdReward>& GetAdRewardCallback() override { return adRewardSignal; }
    // From the mediation client's placement information; "", "" and 0 without any.
    AdReward GetVideoAdRewardDataForPlacement(const std::string& placementName) override;

    bool isAdAvailable = false;
    Events::Signal<AdReward> adRewardSignal;
    std::optional<platform::backend::AdPlacementDetails> backendVideoAdPlacement;
    Events::Signal<bool> AdAvailablilityChangedSignal;

private:
    void FetchPlacements();
    bool PlacementHasViews() const;
    void OnAvailabilityChanged(bool available);
    void OnPlacementRead();
    void Report(platform::backend::AdActivity activity);
    void OnRewarded();
    int subscription_ = 0;
};

} // namespace Velqo::Framework::PlatformServices
