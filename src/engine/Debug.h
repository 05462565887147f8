#pragma once
// The engine log: a global switch (the boot scene turns it off), a capture sink for
// tests, and a log-message event delivered on the main thread. A line written on another
// thread (a client library's worker) is queued as it stands and written at the start of
// the next frame, on the main thread: the switch, the capture, the echo and the listeners
// are main-thread state.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type;
    std::string message;
};

class Debug {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);

    // When false, nothing is printed, captured or delivered.
    static bool& loggerEnabled();
    // Echo to stderr (the main job's --quiet turns it off).
    static bool& echo();
    // A development build (false: a release build, as shipped). Game code that differs by build reads it.
    static bool& isDebugBuild();

    // Every entry since the last ClearCapture, whether or not it was echoed.
    static const std::vector<LogEntry>& Captured();
    static void ClearCapture();
    static bool CapturedContains(const std::string& fragment, LogType type = LogType::Log, bool anyType = true);

    // Listeners of the log-message event; returns a token for removal. A listener hears the
    // lines logged after it was added.
    static int AddLogListener(std::function<void(const LogEntry&)> listener);
    static void RemoveLogListener(int token);

    // The thread that runs the frame loop (the one that made the engine).
    static void SetMainThread();
    // Writes the lines other threads queued, in their order; called at every frame start.
    static void WriteQueued();

private:
    static void Write(LogType type, const std::string& message);
    static void Deliver(unsigned long line, LogType type, const std::string& message);
};

} // namespace engine
