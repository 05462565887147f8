/*
 * Starts the crash-reporting client once its dependency check succeeds, and logs an error
 * otherwise.
 */
#include "services/CrashReporter.h"

#include "engine/Debug.h"
#include "platform/clients/CrashReportingClient.h"
#include "services/ServiceSwitches.h"
#include "services/TitleDataService.h"

namespace Velqo::Framework::PlatformServices {
namespace crash = platform::crash;

bool Velqo_CrashReporter::IsServiceEnabled() { return TitleBoolSwitch(TitleDataKeys::CrashReporterEnabled); }

void Velqo_CrashReporter::Initialize(std::function<void(bool)> callback) {
    // Copied out first so that the answer's lambda needs no pointer to this service, which may be
    // gone by then.
    const std::string name = ClassName();
    crash::CrashReportingClient::Get().CheckAndFixDependenciesAsync([callback, name](crash::DependencyStatus s) {
        auto& client = crash::CrashReportingClient::Get();
        if (s == crash::DependencyStatus::Available) {
            client.SetLogLevel(crash::LogLevel::Error);
            client.DefaultInstance(); // starts crash reporting
        } else {
            engine::Debug::LogError(name + " : Could not resolve all crash reporting dependencies: " +
                                    platform::clients::ToString(s));
        }
        // A false here would make PlatformGameServiceLoader end its sequence, and the services
        // registered after this one would not start.
        if (callback) callback(true);
    });
}

} // namespace Velqo::Framework::PlatformServices
