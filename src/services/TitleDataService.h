#pragma once
// The back end's title-wide key/value strings: remote configuration read everywhere.
#include <map>
#include <optional>
#include <string>

#include "services/IService.h"
#include "services/Version.h"

namespace Velqo::Framework::PlatformServices {

struct TitleDataKeys {
    static constexpr const char* AppMinVersion = "app_min_version_gp";
    static constexpr const char* PlayStoreUrl = "playstore_url";
    static constexpr const char* KillSwitchData = "kill_switch_data";
    static constexpr const char* VantelEnabled = "vantel_enabled";
    static constexpr const char* ErrorEventsEnabled = "error_bi_events_enabled";
    // service switches
    static constexpr const char* AnalyticsSdkEnabled = "analytics_sdk_enabled";
    static constexpr const char* AnalyticsBackendEnabled = "analytics_backend_enabled";
    static constexpr const char* CrashReporterEnabled = "crash_reporter_enabled";
    static constexpr const char* PushServiceEnabled = "push_service_enabled";
    static constexpr const char* PushBackendAgentEnabled = "push_backend_agent_enabled";
};

// Kill switch: {"services":[{"name": ..., "enabled": ...}]}. A service is off only when an
// entry with its name has an "enabled" that renders as the text "False" (a JSON false or
// the string "False"); anything else, unparsable text included, leaves it on.
bool IsKilled(const std::string& killSwitchJson, const std::string& serviceName);

// A title value read as a boolean word: "true" or "false" in any letter case, surrounding
// blanks ignored; none for anything else.
std::optional<bool> ParseBoolWord(std::string text);

class ITitleDataService : public IGameService {
public:
    // None when the running version or the title value is not a version.
    virtual std::optional<Version> AppVersion() = 0;
    virtual std::optional<Version> MinAppVersion() = 0;
    virtual std::string StoreFrontURL() = 0;
    virtual std::string GetData(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual int GetIntegerData(const std::string& key, int defaultValue) = 0;
    virtual bool GetBoolData(const std::string& key, bool defaultValue) = 0;
};

class BackendTitleDataService : public ITitleDataService {
public:
    std::string ClassName() const override { return "BackendTitleDataService"; }
    bool IsServiceEnabled() override { return true; }
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    std::optional<Version> AppVersion() override;
    std::optional<Version> MinAppVersion() override;
    std::string StoreFrontURL() override { return GetData(TitleDataKeys::PlayStoreUrl); }
    std::string GetData(const std::string& key, const std::string& defaultValue = "") override;
    // A value that does not parse gives the default.
    int GetIntegerData(const std::string& key, int defaultValue) override;
    bool GetBoolData(const std::string& key, bool defaultValue) override;
    bool HasData() const { return _configData.has_value(); }

private:
    std::optional<std::map<std::string, std::string>> _configData;
    std::optional<std::optional<Version>> _appVersion;
    std::optional<std::optional<Version>> _appMinVersion;
};

} // namespace Velqo::Framework::PlatformServices
