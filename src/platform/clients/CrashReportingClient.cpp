/*
 * Keeps one process-wide client whose log level and reporting flag are atomics, and hands its
 * dependency check to a worker thread.
 */
#include "platform/clients/CrashReportingClient.h"

#include <utility>

namespace platform::crash {

CrashReportingClient& CrashReportingClient::Get() {
    static CrashReportingClient client;
    return client;
}

void CrashReportingClient::Reset() {
    CrashReportingClient& c = Get();
    // Joining first keeps a running callback from setting the level or flag after they are put
    // back.
    c.checker_.Reset();
    c.logLevel_.store(LogLevel::Info);
    c.reporting_.store(false);
    c.dependencyStatus = DependencyStatus::Available;
}

void CrashReportingClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) {
    checker_.Check(dependencyStatus, std::move(callback));
}

const App& CrashReportingClient::DefaultInstance() {
    reporting_.store(true);
    return app_;
}

} // namespace platform::crash
