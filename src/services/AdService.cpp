/*
 * Joins two sources into one rewarded video: the mediation client loads and shows it, while the
 * back end's placement limits the views and grants the reward. SetupAdType creates the video and
 * Init reads the placement and subscribes to the client's events. A video counts as available only
 * when the client has one and the placement has views left. After a grant the placement is read
 * again, which keeps the remaining views current.
 */
#include "services/AdService.h"

#include "engine/Debug.h"
#include "platform/ads/MediationClient.h"
#include "platform/backend/AnswerQueue.h"
#include "services/BackendCall.h"
#include "services/BackendManager.h"
#include "services/StoreServices.h"

namespace Velqo::Framework::PlatformServices {

namespace be = platform::backend;
using platform::ads::MediationClient;

namespace {
constexpr const char* kLog = "PlatformServices :: MediationVideoRewardAd : ";
}

void MediationAdService::Init() {
    calls.push_back("Init");
    const bool started = MediationClient::Get().Init(ApplicationKey);
    if (!started)
        engine::Debug::LogError("PlatformServices :: MediationAdService : the application key is not 8 lower-case "
                                "hexadecimal digits; no video will load");
    std::weak_ptr<MediationAdService> self = WeakSelf(this);
    // The result is posted instead of dispatched here, so a listener that connects right after
    // calling Init can still hear it. The weak reference lets the service go away before the
    // answer is delivered.
    be::AnswerQueue::Get().Post([self, started] {
        if (auto service = self.lock()) service->OnInitialized.Dispatch(started);
    });
}

std::shared_ptr<IAd> MediationAdService::SetupAdType(AdType adType) {
    calls.push_back("SetupAdType(" + std::to_string(static_cast<int>(adType)) + ")");
    if (adType != AdType::REWARD_VIDEO) return nullptr;
    auto video = std::make_shared<MediationVideoRewardAd>();
    // Init needs weak_from_this, which works only once a shared_ptr owns the object, so it cannot
    // move into the constructor.
    video->Init();
    return video;
}

MediationVideoRewardAd::~MediationVideoRewardAd() {
    // Zero means that Init never subscribed.
    if (subscription_) MediationClient::Get().Unsubscribe(subscription_);
}

void MediationVideoRewardAd::Init() {
    FetchPlacements();
    // This is the client's view alone, as the placement may not have been read yet. IsAdAvailable
    // and OnPlacementRead apply the view limit to it.
    isAdAvailable = MediationClient::Get().IsRewardedVideoAvailable();
    // The client outlives the video: its handlers reach the video only while it lives.
    std::weak_ptr<MediationVideoRewardAd> self = weak_from_this();
    // Wraps a handler so that it locks the weak reference first and is skipped once the video is
    // gone. The event's own arguments, such as the availability flag, are passed through.
    auto with = [self](auto f) {
        return [self, f](auto&&... args) {
            if (auto video = self.lock()) f(*video, args...);
        };
    };
    platform::ads::RewardedVideoEvents events;
    events.opened = with([](MediationVideoRewardAd& v) { v.Report(be::AdActivity::Opened); });
    events.closed = with([](MediationVideoRewardAd& v) { v.Report(be::AdActivity::Closed); });
    events.started = with([](MediationVideoRewardAd& v) { v.Report(be::AdActivity::Start); });
    events.ended = with([](MediationVideoRewardAd& v) { v.Report(be::AdActivity::End); });
    events.clicked = [] {};
    events.availabilityChanged = with([](MediationVideoRewardAd& v, bool available) { v.OnAvailabilityChanged(available); });
    events.rewarded = with([](MediationVideoRewardAd& v, const platform::ads::Placement&) { v.OnRewarded(); });
    events.showFailed = [](const platform::ads::AdError& error) {
        engine::Debug::LogError(kLog + std::string("the video could not be shown: ") + error.description);
    };
    // A second Init replaces the earlier subscription; with both active, each event would be
    // reported and rewarded twice.
    if (subscription_) MediationClient::Get().Unsubscribe(subscription_);
    subscription_ = MediationClient::Get().Subscribe(std::move(events));
}

void MediationVideoRewardAd::FetchPlacements() {
    std::weak_ptr<MediationVideoRewardAd> self = weak_from_this();
    auto onError = [](const be::BackendError& e) {
        engine::Debug::LogError(kLog + std::string("reading the ad placements failed: ") + e.GenerateErrorReport());
    };
    WithBackend(
        [&](be::IBackendClient& client) {
            client.GetAdPlacements(
                {BackendManager::VideoRewardAdAppId, std::nullopt},
                [self](const be::GetAdPlacementsResult& r) {
                    // The answer may come after the video was destroyed, and is then dropped.
                    auto video = self.lock();
                    if (!video) return;
                    // The last placement of the name counts; others are ignored.
                    for (const auto& p : r.AdPlacements)
                        if (p.PlacementName == BackendManager::VideoRewardAdPlacementName) video->backendVideoAdPlacement = p;
                    // Runs even if no placement matched the name. A placement kept from an earlier
                    // read then stays in use.
                    video->OnPlacementRead();
                },
                onError);
        },
        onError);
}

// A missing placement or a missing view count is treated the same as no views left.
bool MediationVideoRewardAd::PlacementHasViews() const {
    return backendVideoAdPlacement && backendVideoAdPlacement->PlacementViewsRemaining &&
           *backendVideoAdPlacement->PlacementViewsRemaining > 0;
}

bool MediationVideoRewardAd::IsAdAvailable() {
    if (!isAdAvailable) return false;
    // Asking can lower the flag but not raise it. If a video loaded before the placement arrived,
    // a query here turns the flag false; when the placement then comes with 3 views,
    // OnPlacementRead sees the difference and signals true.
    isAdAvailable = PlacementHasViews();
    return isAdAvailable;
}

void MediationVideoRewardAd::OnPlacementRead() {
    // A video that loaded before the placement arrived (or views that ran out) is decided
    // again now, so the answer does not wait for the client's next change.
    const bool now = MediationClient::Get().IsRewardedVideoAvailable() && PlacementHasViews();
    if (now != isAdAvailable) OnAvailabilityChanged(now);
}

void MediationVideoRewardAd::OnAvailabilityChanged(bool available) {
    // Stored before the dispatch, so a listener that calls IsAdAvailable gets the new state. If
    // the client reports a video but 0 views remain, listeners are told false.
    isAdAvailable = available && PlacementHasViews();
    AdAvailablilityChangedSignal.Dispatch(isAdAvailable);
}

void MediationVideoRewardAd::ShowVideoAd(const std::string& placementName) {
    MediationClient::Get().ShowRewardedVideo(placementName);
}

AdReward MediationVideoRewardAd::GetVideoAdRewardDataForPlacement(const std::string& placementName) {
    auto info = MediationClient::Get().GetPlacementInfo(placementName);
    if (!info) return AdReward{"", "", 0.f, std::nullopt};
    // This is what the client's placement promises, for display before the video. The reward
    // actually granted comes from the back end in OnRewarded.
    return AdReward{info->placementName, info->rewardName, static_cast<float>(info->rewardAmount), std::nullopt};
}

void MediationVideoRewardAd::Report(be::AdActivity activity) {
    // Without a kept placement the back end could not tell which video this was.
    if (!backendVideoAdPlacement) return;
    auto onError = [](const be::BackendError& e) {
        engine::Debug::LogError(kLog + std::string("reporting the ad activity failed: ") + e.GenerateErrorReport());
    };
    const be::ReportAdActivityRequest request{activity, backendVideoAdPlacement->PlacementId,
                                              backendVideoAdPlacement->RewardId};
    // No success handler is given, as nothing here depends on the answer; a failure is only
    // logged.
    WithBackend([&](be::IBackendClient& client) { client.ReportAdActivity(request, nullptr, onError); }, onError);
}

// The client's event only triggers the request. What the player gets is taken from the back end's
// answer, so listeners hear of a reward only after it was granted.
void MediationVideoRewardAd::OnRewarded() {
    if (!backendVideoAdPlacement) {
        engine::Debug::LogError(kLog + std::string("a reward was earned without a kept placement; nothing is granted"));
        return;
    }
    std::weak_ptr<MediationVideoRewardAd> self = weak_from_this();
    auto onError = [](const be::BackendError& e) {
        engine::Debug::LogError(kLog + std::string("the reward request failed: ") + e.GenerateErrorReport());
    };
    const be::RewardAdActivityRequest request{backendVideoAdPlacement->PlacementId, backendVideoAdPlacement->RewardId};
    WithBackend(
        [&](be::IBackendClient& client) {
            client.RewardAdActivity(
                request,
                [self](const be::RewardAdActivityResult& r) {
                    auto video = self.lock();
                    if (!video) return;
                    // Copied before the signals go out, so all rewards of this answer carry the
                    // same description.
                    const std::string description =
                        video->backendVideoAdPlacement ? video->backendVideoAdPlacement->RewardDescription : "";
                    // Each currency with a positive amount raises its own signal: an answer with
                    // 50 of one and 0 of another raises one, with the value 50.
                    for (const auto& [code, amount] : r.GrantedVirtualCurrencies)
                        if (amount > 0)
                            video->adRewardSignal.Dispatch(
                                AdReward{r.PlacementName, code, static_cast<float>(amount), description});
                    video->FetchPlacements(); // views remaining dropped
                    // Sent once per answer, after the individual rewards, however many currencies
                    // were granted.
                    CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
                },
                onError);
        },
        onError);
}

} // namespace Velqo::Framework::PlatformServices
