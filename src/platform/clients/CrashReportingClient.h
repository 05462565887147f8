#pragma once
// Stand-in of the crash-reporting client library: a dependency check answered on a worker
// thread, a log level and the default application instance, whose first use starts crash
// reporting. The calls after the check may come from that worker thread, so its state is atomic.
#include <atomic>
#include <functional>

#include "platform/clients/DependencyCheck.h"

namespace platform::crash {

using clients::DependencyStatus;

enum class LogLevel { Verbose, Debug, Info, Warning, Error, Assert };

struct App {
    const char* name = "[DEFAULT]";
};

class CrashReportingClient {
public:
    static CrashReportingClient& Get();
    // Joins the running check and puts the first state back (tests).
    static void Reset();

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback);
    void SetLogLevel(LogLevel level) { logLevel_.store(level); }
    LogLevel GetLogLevel() const { return logLevel_.load(); }
    // The default application instance; taking it starts crash reporting.
    const App& DefaultInstance();
    bool IsReporting() const { return reporting_.load(); }

    // test controls
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    int Checks() const { return checker_.Checks(); }
    void JoinCheck() { checker_.Join(); }

private:
    clients::DependencyChecker checker_;
    std::atomic<LogLevel> logLevel_{LogLevel::Info};
    std::atomic<bool> reporting_{false};
    App app_;
};

} // namespace platform::crash
