#pragma once
// The in-game log console of the developer tools: keeps the latest log lines while the
// game runs and shows them in its window when opened.
#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

class DebugLogConsole : public engine::Component {
public:
    static constexpr size_t MaxLines = 200;

    engine::Ref<engine::GameObject> window; // shown while the console is open
    engine::Ref<engine::Text> logText;

    void Awake() override;
    void OnDestroy() override;

    bool IsOpen() const;
    void SetOpen(bool open);
    const std::deque<std::string>& Lines() const { return lines_; }

private:
    void OnLog(const engine::LogEntry& entry);
    void Refresh();
    std::deque<std::string> lines_;
    int listener_ = 0;
};
