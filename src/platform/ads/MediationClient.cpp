/*
 * Plays scripted rewarded videos and reports them to subscribers. Init, SetVideosLeft and
 * ShowRewardedVideo only change state and post work to the answer queue, so handlers do not run
 * inside those calls. An accepted show becomes a list of steps that Play raises one per frame, and
 * SetAvailable reports availability when it differs from the last value raised.
 */
#include "platform/ads/MediationClient.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/backend/AnswerQueue.h"

namespace platform::ads {

namespace {
void Later(std::function<void()> step) { backend::AnswerQueue::Get().Post(std::move(step)); }

std::map<std::string, Placement> DefaultPlacements() {
    return {{MediationClient::kDefaultPlacement, {MediationClient::kDefaultPlacement, "Coins", 25}},
            {"MAIN_MENU_STORE", {"MAIN_MENU_STORE", "Coins", 25}}};
}
} // namespace

MediationClient& MediationClient::Get() {
    static MediationClient client;
    return client;
}

void MediationClient::Reset() {
    MediationClient& c = Get();
    c = MediationClient{};
    // The fresh client has no placements. Replacing it also drops all subscribers and restarts
    // tokens at 1, so tokens from before a Reset must not be used again.
    c.placements_ = DefaultPlacements();
}

bool MediationClient::Init(const std::string& appKey) {
    calls.push_back("Init");
    if (placements_.empty()) placements_ = DefaultPlacements();
    const bool valid = appKey.size() == 8 && std::all_of(appKey.begin(), appKey.end(), [](char ch) {
                           return std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'a' && ch <= 'f');
                       });
    // A refused key leaves the earlier state as it was, though the call is already recorded.
    if (!valid) return false;
    appKey_ = appKey;
    initialised_ = true;
    // Until this step runs loaded_ is false, and a show fails with code 509.
    Later([this] {
        loaded_ = true;
        SetAvailable();
    });
    return true;
}

void MediationClient::SetVideosLeft(int count) {
    videosLeft_ = count;
    if (initialised_) Later([this] { SetAvailable(); });
}

void MediationClient::SetAvailable() {
    const bool now = IsRewardedVideoAvailable();
    // Going from 3 videos to 2 raises nothing; going from 1 to 0 raises false.
    if (now == lastAvailable_) return;
    lastAvailable_ = now;
    Raise([now](RewardedVideoEvents& e) {
        if (e.availabilityChanged) e.availabilityChanged(now);
    });
}

std::optional<Placement> MediationClient::GetPlacementInfo(const std::string& placementName) const {
    auto it = placements_.find(placementName);
    if (it == placements_.end()) return std::nullopt;
    return it->second;
}

int MediationClient::Subscribe(RewardedVideoEvents events) {
    handlers_[nextToken_] = std::move(events);
    return nextToken_++;
}

void MediationClient::Unsubscribe(int token) { handlers_.erase(token); }

void MediationClient::Raise(const std::function<void(RewardedVideoEvents&)>& pick) {
    // A handler may unsubscribe (or subscribe) while the event is raised.
    std::vector<int> tokens;
    // Tokens are listed first and looked up again one by one: a handler removed meanwhile is
    // skipped, and one added meanwhile misses this event.
    for (auto& [token, e] : handlers_) tokens.push_back(token);
    for (int token : tokens)
        if (auto it = handlers_.find(token); it != handlers_.end()) {
            // The copy keeps the running function alive if it unsubscribes itself.
            RewardedVideoEvents copy = it->second;
            pick(copy);
        }
}

void MediationClient::ShowRewardedVideo(const std::string& placementName) {
    const std::string name = placementName.empty() ? kDefaultPlacement : placementName;
    calls.push_back("ShowRewardedVideo(" + name + ")");
    // The scripted failure is used up by this show and takes precedence over the checks below.
    std::optional<AdError> failure = std::exchange(failNextShow, std::nullopt);
    if (!failure && (!IsRewardedVideoAvailable() || showing_)) failure = AdError{509, "Show Fail - No ads to show"};
    if (!failure && !placements_.count(name)) failure = AdError{524, "Show Fail - Placement " + name + " is capped or unknown"};
    if (failure) {
        Later([this, error = *failure] {
            Raise([&](RewardedVideoEvents& e) {
                if (e.showFailed) e.showFailed(error);
            });
        });
        return;
    }
    showing_ = true;
    // Copied now, so a later SetPlacement does not alter the reward of the video in progress.
    const Placement placement = placements_[name];
    const bool click = std::exchange(clickNextShow, false);
    const bool early = std::exchange(closeEarlyNextShow, false);
    std::vector<Step> steps{[](RewardedVideoEvents& e) { if (e.opened) e.opened(); },
                            [](RewardedVideoEvents& e) { if (e.started) e.started(); }};
    if (click) steps.push_back([](RewardedVideoEvents& e) { if (e.clicked) e.clicked(); });
    // A full show has five steps, or six with a click; one closed early skips ended and rewarded
    // but still raises closed.
    if (!early) {
        steps.push_back([](RewardedVideoEvents& e) { if (e.ended) e.ended(); });
        steps.push_back([placement](RewardedVideoEvents& e) { if (e.rewarded) e.rewarded(placement); });
    }
    steps.push_back([](RewardedVideoEvents& e) { if (e.closed) e.closed(); });
    Later([this, all = std::make_shared<const std::vector<Step>>(std::move(steps))] { Play(all, 0); });
}

void MediationClient::Play(std::shared_ptr<const std::vector<Step>> steps, size_t i) {
    // One notification per frame, as a video plays over several.
    Raise((*steps)[i]);
    if (i + 1 < steps->size()) {
        Later([this, steps, i] { Play(steps, i + 1); });
        return;
    }
    // Cleared after the closed handlers return, so a new show is accepted only from then on.
    showing_ = false;
    // The test leaves -1, unlimited, untouched. Counting down before SetAvailable lets the last
    // video's close raise false.
    if (videosLeft_ > 0) --videosLeft_; // the shown video is used up once it closes
    SetAvailable();
}

} // namespace platform::ads
