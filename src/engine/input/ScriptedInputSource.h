#pragma once
// An input source for tests: events queued for particular frames from now. Each poll
// applies the next frame's events in the order they were queued; keys, buttons, axes
// and fingers then stay as they were until a later event changes them.
//
//   auto script = std::make_shared<ScriptedInputSource>();
//   Input::SetSource(script);
//   script->At(0).Press(KeyCode::W).TouchDown(0, {100, 200});
//   script->At(2).Release(KeyCode::W).TouchMove(0, {140, 200});
//   script->At(3).TouchUp(0);
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class ScriptedInputSource final : public InputSource {
public:
    class Frame {
    public:
        Frame& Press(KeyCode key);
        Frame& Release(KeyCode key);
        Frame& MouseDown(int button);
        Frame& MouseUp(int button);
        Frame& MouseMove(glm::vec2 position);
        Frame& Scroll(glm::vec2 delta);
        Frame& Type(const std::string& characters);
        Frame& SetAxis(const std::string& name, float value);
        Frame& TouchDown(int fingerId, glm::vec2 position);
        Frame& TouchMove(int fingerId, glm::vec2 position);
        Frame& TouchUp(int fingerId);
        Frame& TouchCancel(int fingerId);

    private:
        friend class ScriptedInputSource;
        std::vector<std::function<void(InputDeviceState&)>> events_;
    };

    // The frame `framesFromNow` polls ahead (0: the next frame the engine steps).
    Frame& At(int framesFromNow);
    int pendingFrames() const { return static_cast<int>(frames_.size()); }

    void Poll(InputDeviceState& state) override;

private:
    std::deque<Frame> frames_;
};

} // namespace engine
