/*
 * Delivers analytics events to two destinations, each converting the shared property bag in its
 * own way. The client library sink turns every value into text and learns at once whether the
 * event was kept. The back-end sink keeps numbers as numbers, addresses the event to the entity
 * stored at login and hears the outcome later through callbacks. Neither sink stores events for
 * another attempt.
 */
#include "services/AnalyticsSinks.h"

#include "engine/Debug.h"
#include "platform/backend/BackendClient.h"
#include "platform/clients/AnalyticsClient.h"
#include "services/BackendManager.h"
#include "services/ServiceSwitches.h"
#include "services/TitleDataService.h"

namespace Velqo::Framework::PlatformServices {
namespace analytics = platform::analytics;
namespace backend = platform::backend;

bool Velqo_SdkAnalytics::IsServiceEnabled() { return TitleTextSwitch(TitleDataKeys::AnalyticsSdkEnabled); }

void Velqo_SdkAnalytics::Initialize(std::function<void(bool)> callback) {
    // Copied because the answer comes later on another thread; the callback then needs neither
    // this nor a living sink.
    const std::string name = ClassName();
    analytics::AnalyticsClient::Get().CheckAndFixDependenciesAsync([callback, name](analytics::DependencyStatus s) {
        // On the client's worker thread: the client's collection switch is thread-safe.
        if (s == analytics::DependencyStatus::Available) {
            // Collection is switched on before success is reported, so events sent in response to
            // the callback already find it on.
            analytics::AnalyticsClient::Get().SetAnalyticsCollectionEnabled(true);
            if (callback) callback(true);
            return;
        }
        engine::Debug::LogError(name + " : Could not resolve all analytics dependencies: " +
                                platform::clients::ToString(s));
        if (callback) callback(false);
    });
}

void Velqo_SdkAnalytics::SetProperty(const std::string& property, const std::string& value) {
    analytics::AnalyticsClient::Get().SetUserProperty(property, value);
}

void Velqo_SdkAnalytics::SetUserId(const std::string& userId) { analytics::AnalyticsClient::Get().SetUserId(userId); }

void Velqo_SdkAnalytics::LogEvent(const std::string& eventName, const AnalyticsPropertyBag& properties) {
    auto& client = analytics::AnalyticsClient::Get();
    // Empty means the event was kept; otherwise it holds the reason it was lost.
    std::optional<std::string> lost;
    if (properties.empty()) {
        lost = client.LogEvent(eventName);
    } else {
        std::vector<analytics::Parameter> parameters;
        parameters.reserve(properties.size());
        for (const auto& [name, value] : properties) parameters.push_back({name, ToText(value)});
        lost = client.LogEvent(eventName, parameters);
    }
    if (lost) engine::Debug::LogWarning(ClassName() + " : " + eventName + " was not kept: " + *lost);
}

bool Velqo_BackendAnalytics::IsServiceEnabled() { return TitleBoolSwitch(TitleDataKeys::AnalyticsBackendEnabled); }

void Velqo_BackendAnalytics::Initialize(std::function<void(bool)> callback) {
    // Nothing has to start, so the answer comes on the caller's own stack, before Initialize
    // returns.
    if (callback) callback(true);
}

void Velqo_BackendAnalytics::LogEvent(const std::string& eventName, const AnalyticsPropertyBag& properties) {
    const std::string prefix = ClassName() + " : ";
    // Fetched anew for each event and not cached in the sink, so a client that appears later is
    // picked up by the next event.
    auto client = backend::Client();
    if (!client) {
        engine::Debug::LogWarning(prefix + "no back-end client; telemetry event " + eventName + " dropped");
        return;
    }
    backend::TelemetryEvent event;
    // Read at the moment of sending. BackendAuthService::Login fills these fields, so it must have
    // succeeded before an event can carry the player's entity.
    event.Entity = {BackendManager::EntityId, BackendManager::EntityType};
    event.EventNamespace = EventNamespace;
    event.Name = eventName;
    for (const auto& [name, value] : properties)
        event.Payload.emplace_back(name, std::visit([](const auto& v) { return backend::TelemetryValue(v); }, value));
    // The event is moved into the request and its name goes with it. The callbacks therefore hold
    // their own copies of the prefix and the name, and don't refer to the sink.
    client->WriteTelemetryEvents(
        {{std::move(event)}},
        [prefix, eventName](const backend::WriteEventsResult&) {
            engine::Debug::Log(prefix + "telemetry event written: " + eventName);
        },
        [prefix, eventName](const backend::BackendError& e) {
            engine::Debug::LogWarning(prefix + "telemetry event " + eventName + " failed: " + e.GenerateErrorReport());
        });
}

} // namespace Velqo::Framework::PlatformServices
