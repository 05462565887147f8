#include "app/CampaignPlatformAdapter.h"

#include "engine/Debug.h"
#include "services/PlatformServices.h"

namespace app {

namespace ps = Velqo::Framework::PlatformServices;

namespace {

std::string Describe(const CampaignReport& r) {
    std::string text = r.levelName + " checkpoint " + std::to_string(r.lastCheckPoint) + " campfire " +
                       std::to_string(r.lastCampfire) + " health " + std::to_string(r.health) + " stamina " +
                       std::to_string(r.stamina) + " timer " + r.timer;
    for (const auto& [rank, count] : r.kills) text += " " + rank + "=" + std::to_string(count);
    return text;
}

class FacadeCampaignPlatform final : public ICampaignPlatform {
public:
    bool Exists() override { return ps::PlatformServices::Instance() != nullptr; }
    std::optional<std::string> GetUserData(const std::string& key) override {
        auto* f = ps::PlatformServices::Instance();
        return f ? f->GetUserData(key) : std::nullopt;
    }
    void SetUserData(const std::string& key, const std::string& value) override {
        if (auto* f = ps::PlatformServices::Instance()) f->SetUserData(key, value);
    }
    // The analytics service takes no events yet; the events stay visible in the log.
    void LogHeroStartBIEvent(const CampaignReport& report) override {
        engine::Debug::Log("Analytics : hero start : " + Describe(report));
    }
    void LogGameAutoSaveBIEvent(const CampaignReport& report) override {
        engine::Debug::Log("Analytics : auto save : " + Describe(report));
    }
    void LogHeroRespawnBIEvent(const CampaignReport& report) override {
        engine::Debug::Log("Analytics : hero respawn : " + Describe(report));
    }
    void LogSettingsRestartBIEvent(const std::string& levelName) override {
        engine::Debug::Log("Analytics : settings restart : " + levelName);
    }
    void LogCutSceneBIEvent(const std::string& cutSceneName, const std::string& action) override {
        engine::Debug::Log("Analytics : cut-scene : " + cutSceneName + " " + action);
    }
    void LogTutorialStartBIEvent(const std::string& tutorialId, const std::string& levelName) override {
        engine::Debug::Log("Analytics : tutorial start : " + tutorialId + " " + levelName);
    }
    void LogTutorialStepBIEvent(const std::string& tutorialId, const std::string& levelName) override {
        engine::Debug::Log("Analytics : tutorial step : " + tutorialId + " " + levelName);
    }
    void LogTutorialCompleteBIEvent(const std::string& tutorialId, const std::string& levelName) override {
        engine::Debug::Log("Analytics : tutorial complete : " + tutorialId + " " + levelName);
    }
};

} // namespace

std::shared_ptr<ICampaignPlatform> MakeCampaignPlatform() { return std::make_shared<FacadeCampaignPlatform>(); }

} // namespace app
