#include "services/LaterServices.h"

#include "platform/backend/AnswerQueue.h"
#include "services/PlatformServices.h"
#include "services/TitleDataService.h"

namespace Velqo::Framework::PlatformServices {

std::vector<std::string>& LaterServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

namespace {
void StartLater(const std::string& name, std::function<void(bool)> callback) {
    LaterServiceCalls().push_back(name + ".Initialize");
    platform::backend::AnswerQueue::Get().Post([callback = std::move(callback)] {
        if (callback) callback(true);
    });
}

std::shared_ptr<ITitleDataService> TitleData() {
    auto* facade = PlatformServices::Instance();
    return facade ? facade->GetService<ITitleDataService>() : nullptr;
}
} // namespace

void AnalyticsService::Initialize(std::function<void(bool)> callback) { StartLater(ClassName(), std::move(callback)); }

void AnalyticsService::SetUserProperties(const std::string& playerId) {
    LaterServiceCalls().push_back(ClassName() + ".SetUserProperties");
    userId = playerId;
}

bool Velqo_CrashReporter::IsServiceEnabled() {
    auto titleData = TitleData();
    return !titleData || titleData->GetBoolData(TitleDataKeys::CrashReporterEnabled, true);
}

void Velqo_CrashReporter::Initialize(std::function<void(bool)> callback) { StartLater(ClassName(), std::move(callback)); }

bool Velqo_PushNotificationService::IsServiceEnabled() {
    auto titleData = TitleData();
    return (titleData ? titleData->GetData(TitleDataKeys::PushServiceEnabled, "true") : "true") == "true";
}

void Velqo_PushNotificationService::Initialize(std::function<void(bool)> callback) {
    StartLater(ClassName(), std::move(callback));
}

void BackendInAppPurchaseService::Initialize() { LaterServiceCalls().push_back(ClassName() + ".Initialize"); }

} // namespace Velqo::Framework::PlatformServices
