#include "engine/Debug.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace engine {
namespace {
struct LogState {
    bool enabled = true;
    bool echo = false;
    std::vector<LogEntry> captured;
    std::map<int, std::function<void(const LogEntry&)>> listeners;
    int nextToken = 1;
};
LogState& State() {
    static LogState s;
    return s;
}
} // namespace

void Debug::Log(const std::string& m) { Write(LogType::Log, m); }
void Debug::LogWarning(const std::string& m) { Write(LogType::Warning, m); }
void Debug::LogError(const std::string& m) { Write(LogType::Error, m); }
bool& Debug::loggerEnabled() { return State().enabled; }
bool& Debug::echo() { return State().echo; }
const std::vector<LogEntry>& Debug::Captured() { return State().captured; }
void Debug::ClearCapture() { State().captured.clear(); }

bool Debug::CapturedContains(const std::string& fragment, LogType type, bool anyType) {
    const auto& c = State().captured;
    return std::any_of(c.begin(), c.end(), [&](const LogEntry& e) {
        return (anyType || e.type == type) && e.message.find(fragment) != std::string::npos;
    });
}

int Debug::AddLogListener(std::function<void(const LogEntry&)> listener) {
    int token = State().nextToken++;
    State().listeners[token] = std::move(listener);
    return token;
}
void Debug::RemoveLogListener(int token) { State().listeners.erase(token); }

void Debug::Write(LogType type, const std::string& message) {
    LogState& s = State();
    if (!s.enabled) return;
    LogEntry entry{type, message};
    s.captured.push_back(entry);
    if (s.captured.size() > 20000) s.captured.erase(s.captured.begin(), s.captured.begin() + 10000);
    if (s.echo) {
        const char* prefix = type == LogType::Error ? "[error] " : type == LogType::Warning ? "[warning] " : "";
        std::cerr << prefix << message << '\n';
    }
    auto listeners = s.listeners; // a listener may remove itself
    for (auto& [token, fn] : listeners) fn(entry);
}

} // namespace engine
