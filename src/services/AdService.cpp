#include "services/AdService.h"

#include "platform/backend/AnswerQueue.h"

namespace Velqo::Framework::PlatformServices {

void MediationAdService::Init() {
    calls.push_back("Init");
    std::weak_ptr<MediationAdService> self = WeakSelf(this);
    platform::backend::AnswerQueue::Get().Post([self] {
        if (auto service = self.lock()) service->OnInitialized.Dispatch(true);
    });
}

std::shared_ptr<IAd> MediationAdService::SetupAdType(AdType adType) {
    calls.push_back("SetupAdType(" + std::to_string(static_cast<int>(adType)) + ")");
    if (adType != AdType::REWARD_VIDEO) return nullptr;
    auto video = std::make_shared<MediationVideoRewardAd>();
    video->Init();
    return video;
}

bool MediationVideoRewardAd::IsAdAvailable() {
    calls.push_back("IsAdAvailable");
    return isAdAvailable;
}

void MediationVideoRewardAd::ShowVideoAd(const std::string& placementName) {
    calls.push_back("ShowVideoAd(" + placementName + ")");
}

AdReward MediationVideoRewardAd::GetVideoAdRewardDataForPlacement(const std::string& placementName) {
    calls.push_back("GetVideoAdRewardDataForPlacement(" + placementName + ")");
    return AdReward{"", "", 0.f, std::nullopt};
}

} // namespace Velqo::Framework::PlatformServices
