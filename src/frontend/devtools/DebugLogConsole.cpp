/*
 * Subscribes to the engine's log from Awake to OnDestroy, buffers prefixed lines even while the
 * window is hidden, and rebuilds the shown text on opening and after each line logged while open.
 */
#include "frontend/devtools/DebugLogConsole.h"

#include "engine/Debug.h"

void DebugLogConsole::Awake() {
    listener_ = engine::Debug::AddLogListener([this](const engine::LogEntry& entry) { OnLog(entry); });
}

void DebugLogConsole::OnDestroy() {
    if (listener_) engine::Debug::RemoveLogListener(listener_);
    listener_ = 0;
}

bool DebugLogConsole::IsOpen() const { return window && window->activeSelf(); }

void DebugLogConsole::SetOpen(bool open) {
    if (!window) return;
    window->SetActive(open);
    if (open) Refresh();
}

void DebugLogConsole::OnLog(const engine::LogEntry& entry) {
    // Indexed by the entry type's integer value, so order and length must match that enum.
    static constexpr const char* kPrefix[] = {"", "[warning] ", "[error] "};
    lines_.push_back(kPrefix[static_cast<int>(entry.type)] + entry.message);
    // The 201st line pushes out the oldest.
    if (lines_.size() > MaxLines) lines_.pop_front();
    if (IsOpen()) Refresh();
}

void DebugLogConsole::Refresh() {
    engine::Text* text = logText.get();
    if (!text) return;
    text->text.clear();
    for (const std::string& line : lines_) text->text += line + "\n";
}
