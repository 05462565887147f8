/*
 * Log lines take a number from one counter and then go one of two ways. On the main thread they go
 * straight to Deliver, which captures, echoes and passes them to listeners. On other threads they
 * wait in a mutex-guarded queue until WriteQueued delivers them. The number lets a listener added
 * in between tell older queued lines from newer ones.
 */
#include "engine/Debug.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace engine {
namespace {
struct LogState {
    bool enabled = true;
    bool echo = false;
    std::vector<LogEntry> captured;
    // token -> (the line count when it was added, listener): a listener hears only lines
    // written after it was added, also those another thread queued before that.
    std::map<int, std::pair<unsigned long, std::function<void(const LogEntry&)>>> listeners;
    int nextToken = 1;
    // Starts as whichever thread first touches the state, until SetMainThread names another.
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
};
// Lines from other threads; the only log state they touch.
struct Queued {
    std::mutex mutex;
    std::vector<std::pair<unsigned long, LogEntry>> entries;
};
// Every line written or queued, numbered in the order it was logged.
std::atomic<unsigned long> g_lines{0};
Queued& Queue() {
    static Queued q;
    return q;
}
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
bool& Debug::isDebugBuild() {
    static bool debugBuild = false;
    return debugBuild;
}
const std::vector<LogEntry>& Debug::Captured() { return State().captured; }
void Debug::ClearCapture() { State().captured.clear(); }

bool Debug::CapturedContains(const std::string& fragment, LogType type, bool anyType) {
    const auto& c = State().captured;
    // The type counts only when anyType is false, and an empty fragment matches every message.
    return std::any_of(c.begin(), c.end(), [&](const LogEntry& e) {
        return (anyType || e.type == type) && e.message.find(fragment) != std::string::npos;
    });
}

int Debug::AddLogListener(std::function<void(const LogEntry&)> listener) {
    int token = State().nextToken++;
    State().listeners[token] = {g_lines.load(), std::move(listener)};
    return token;
}
void Debug::RemoveLogListener(int token) { State().listeners.erase(token); }

void Debug::SetMainThread() { State().mainThread = std::this_thread::get_id(); }

void Debug::WriteQueued() {
    std::vector<std::pair<unsigned long, LogEntry>> due;
    {
        // The lock covers just the swap, so other threads can queue while listeners run; what they
        // add waits for the next call.
        std::lock_guard lock(Queue().mutex);
        due.swap(Queue().entries);
    }
    for (const auto& [line, e] : due) Deliver(line, e.type, e.message);
}

void Debug::Write(LogType type, const std::string& message) {
    if (std::this_thread::get_id() != State().mainThread.load()) {
        std::lock_guard lock(Queue().mutex);
        // The number is taken under the lock, which keeps the queue in number order.
        Queue().entries.push_back({++g_lines, {type, message}});
        return;
    }
    Deliver(++g_lines, type, message);
}

void Debug::Deliver(unsigned long line, LogType type, const std::string& message) {
    LogState& s = State();
    // The switch is read at delivery, so a queued line follows its state then. A dropped line has
    // still used up its number.
    if (!s.enabled) return;
    LogEntry entry{type, message};
    s.captured.push_back(entry);
    // Entry 20001 drops the oldest 10000 in one go and leaves 10001, so the costly shift from the
    // front is rare.
    if (s.captured.size() > 20000) s.captured.erase(s.captured.begin(), s.captured.begin() + 10000);
    if (s.echo) {
        const char* prefix = type == LogType::Error ? "[error] " : type == LogType::Warning ? "[warning] " : "";
        std::cerr << prefix << message << '\n';
    }
    auto listeners = s.listeners; // a listener may remove itself
    for (auto& [token, listener] : listeners)
        if (listener.first < line) listener.second(entry);
}

} // namespace engine
