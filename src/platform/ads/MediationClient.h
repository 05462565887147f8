#pragma once
// Stand-in of the rewarded-video ads mediation client. It plays scripted videos: after Init
// (with an application key of 8 lower-case hexadecimal digits) videos load on a later frame
// and availability changes are raised; showing one raises opened, started, ended, rewarded
// and closed on the frames that follow (clicked as well when scripted), or show failed
// when none is loaded or the show is told to fail. Notifications arrive on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ads {

// The mediation dashboard's reward of a placement.
struct Placement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

struct RewardedVideoEvents {
    std::function<void()> opened, clicked, closed, started, ended;
    std::function<void(bool)> availabilityChanged;
    std::function<void(const Placement&)> rewarded;
    std::function<void(const AdError&)> showFailed;
};

class MediationClient {
public:
    static constexpr const char* kDefaultPlacement = "DefaultRewardedVideo";

    static MediationClient& Get();
    // Back to the first state: not initialised, the default placements, videos unlimited (tests).
    static void Reset();

    // False for an application key that is not 8 lower-case hexadecimal digits (nothing loads).
    bool Init(const std::string& appKey);
    bool IsRewardedVideoAvailable() const { return initialised_ && loaded_ && videosLeft_ != 0; }
    // "" shows the default placement.
    void ShowRewardedVideo(const std::string& placementName = "");
    // None for a placement the dashboard does not have.
    std::optional<Placement> GetPlacementInfo(const std::string& placementName) const;

    // The token returned removes the handlers.
    int Subscribe(RewardedVideoEvents events);
    void Unsubscribe(int token);

    // test controls
    void SetPlacement(const Placement& placement) { placements_[placement.placementName] = placement; }
    // How many videos can still be shown (-1 unlimited); 0 makes the video unavailable.
    void SetVideosLeft(int count);
    // The next show raises clicked between started and ended.
    bool clickNextShow = false;
    // The next show fails with this error.
    std::optional<AdError> failNextShow;
    // The next show is closed before the end: no reward.
    bool closeEarlyNextShow = false;
    std::vector<std::string> calls;
    const std::string& appKey() const { return appKey_; }

private:
    using Step = std::function<void(RewardedVideoEvents&)>;
    void Play(std::shared_ptr<const std::vector<Step>> steps, size_t i);
    void Raise(const std::function<void(RewardedVideoEvents&)>& pick);
    void SetAvailable();

    bool initialised_ = false;
    bool loaded_ = false;
    bool lastAvailable_ = false;
    bool showing_ = false;
    int videosLeft_ = -1;
    std::string appKey_;
    std::map<std::string, Placement> placements_;
    std::map<int, RewardedVideoEvents> handlers_;
    int nextToken_ = 1;
};

} // namespace platform::ads
