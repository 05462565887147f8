/*
 * Connects the campaign to the platform services singleton, which is looked up again on every
 * call, so the object holds no state and keeps working whether the facade appears before or after
 * it is made. Player data goes to the facade itself; hero and restart events go to the analytics
 * service it hands out. Cut-scene and tutorial events take neither path and are written to the
 * debug log. Where the facade or its service is absent, a call does nothing or gives an empty
 * answer.
 */
#include "app/CampaignPlatformAdapter.h"

#include "services/PlatformServices.h"

namespace app {

namespace ps = Velqo::Framework::PlatformServices;

namespace {

// Null stands for two cases, no facade or a facade without analytics, so callers need a single
// test.
std::shared_ptr<ps::IAnalyticsService> Analytics() {
    auto* f = ps::PlatformServices::Instance();
    return f ? f->Analytics() : nullptr;
}

class FacadeCampaignPlatform final : public ICampaignPlatform {
public:
    bool Exists() override { return ps::PlatformServices::Instance() != nullptr; }
    // Without a facade the answer is nullopt, and Exists() is what tells that case apart.
    std::optional<std::string> GetUserData(const std::string& key) override {
        auto* f = ps::PlatformServices::Instance();
        return f ? f->GetUserData(key) : std::nullopt;
    }
    // Without a facade the value is dropped; nothing here keeps it for a later try.
    void SetUserData(const std::string& key, const std::string& value) override {
        if (auto* f = ps::PlatformServices::Instance()) f->SetUserData(key, value);
    }
    // Nothing is sent before the login made the analytics service.
    void LogHeroStartBIEvent(const CampaignReport& r) override {
        // The start event carries no kill count, unlike the save and respawn events below.
        if (auto a = Analytics()) a->LogHeroStartBIEvent(r.levelName, r.lastCheckPoint, r.lastCampfire, r.health, r.stamina, r.timer);
    }
    void LogGameAutoSaveBIEvent(const CampaignReport& r) override {
        if (auto a = Analytics())
            a->LogGameAutoSaveBIEvent(r.levelName, r.lastCheckPoint, r.lastCampfire, r.health, r.stamina, r.timer, r.kills);
    }
    void LogHeroRespawnBIEvent(const CampaignReport& r) override {
        if (auto a = Analytics())
            a->LogHeroRespawnBIEvent(r.levelName, r.lastCheckPoint, r.lastCampfire, r.health, r.stamina, r.timer, r.kills);
    }
    void LogSettingsRestartBIEvent(const std::string& levelName) override {
        if (auto a = Analytics()) a->LogSettingsRestartBIEvent(levelName);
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
