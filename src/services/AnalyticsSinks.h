#pragma once
// The two analytics sinks: the analytics client library, and the back end's telemetry.
// A sink's own failures are warnings, so that error forwarding never feeds on itself.
#include "services/AnalyticsService.h"

namespace Velqo::Framework::PlatformServices {

class Velqo_SdkAnalytics final : public IAnalyticsVender {
public:
    std::string ClassName() const override { return "Velqo_SdkAnalytics"; }
    // Title data text switch (on only when exactly "true").
    bool IsServiceEnabled() override;
    // The client's dependency check; answers on the client's worker thread.
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    void SetProperty(const std::string& property, const std::string& value) override;
    void SetUserId(const std::string& userId) override;
    // By name alone without properties; else one text parameter per property.
    void LogEvent(const std::string& eventName, const AnalyticsPropertyBag& properties) override;
};

class Velqo_BackendAnalytics final : public IAnalyticsVender {
public:
    static constexpr const char* EventNamespace = "custom";

    std::string ClassName() const override { return "Velqo_BackendAnalytics"; }
    // Title data bool switch (default true).
    bool IsServiceEnabled() override;
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
    void SetProperty(const std::string&, const std::string&) override {}
    void SetUserId(const std::string&) override {}
    // One telemetry event of the signed-in player; a failed write is logged and dropped.
    void LogEvent(const std::string& eventName, const AnalyticsPropertyBag& properties) override;
};

} // namespace Velqo::Framework::PlatformServices
