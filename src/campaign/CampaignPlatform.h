#pragma once
// What the campaign needs of the online platform services, a layer beside it: per-player
// data (the back end's copy of the progress record and the respawn counter) and the
// campaign's analytics events. Whoever owns the services (the main job, or a test)
// installs an adapter over the facade; with none installed, or while the facade does not
// exist, a level runs as one started without the front end: preferences only, no respawn
// counter, no analytics.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The values the campaign's analytics events carry.
struct CampaignReport {
    std::string levelName; // the mission id
    int lastCheckPoint = 0;
    int lastCampfire = 0;
    int health = 0;
    int stamina = 0;
    std::string timer; // the match timer's displayed time
    // Killed enemies per rank name, in order of first appearance.
    std::vector<std::pair<std::string, int>> kills;
};

class ICampaignPlatform {
public:
    virtual ~ICampaignPlatform() = default;

    // The services facade exists in the loaded scenes.
    virtual bool Exists() = 0;
    // None when the per-player data service never started (a failed sign-in, no network),
    // which is not the same as a key the back end does not hold ("").
    virtual std::optional<std::string> GetUserData(const std::string& key) = 0;
    virtual void SetUserData(const std::string& key, const std::string& value) = 0;

    // analytics
    virtual void LogHeroStartBIEvent(const CampaignReport& report) = 0;
    virtual void LogGameAutoSaveBIEvent(const CampaignReport& report) = 0;
    virtual void LogHeroRespawnBIEvent(const CampaignReport& report) = 0;
    virtual void LogSettingsRestartBIEvent(const std::string& levelName) = 0;
    // action: "start", "complete" or "skip"
    virtual void LogCutSceneBIEvent(const std::string& cutSceneName, const std::string& action) = 0;
    virtual void LogTutorialStartBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;
    virtual void LogTutorialStepBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;
    virtual void LogTutorialCompleteBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;

    static std::shared_ptr<ICampaignPlatform>& Current();
    // The installed adapter while the facade exists, else null.
    static std::shared_ptr<ICampaignPlatform> Facade();
};
