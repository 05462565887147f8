#pragma once
// Player input as the game reads it. An InputSource (the desktop, a test script, the
// autopilot) reports the devices once per frame, at frame start; everything the game
// reads during the frame is that snapshot: a key is "down" only in the frame it went
// down, "up" only in the frame it was released, and a touch's phase says what its
// finger did since the last frame.
//
// The input system belongs to the engine instance: Engine::Reset() drops the source.
// Whether the build is the phone or the desktop one is Application::isMobilePlatform().
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Engine.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};      // screen pixels, origin bottom left
    glm::vec2 deltaPosition{0.f}; // since the last frame
    float deltaTime = 0.f;        // real time since the last frame
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// The devices as a source reports them. The engine keeps it between frames, so a source
// only writes what changed; the per-frame fields are cleared before each poll.
struct InputDeviceState {
    struct Finger {
        int fingerId = 0;
        glm::vec2 position{0.f};
        bool canceled = false; // the system took the finger away: reported Canceled, then dropped
    };

    std::set<KeyCode> keysHeld; // keyboard keys (mouse buttons are below)
    glm::vec2 mousePosition{0.f};
    std::array<bool, 3> mouseButtons{};
    // Analogue axes by name (a stick, the autopilot). The keyboard's axes combine with them:
    // the value of larger size wins.
    std::map<std::string, float> axes;
    std::vector<Finger> fingers; // on the screen now; lifting a finger removes it

    // per frame
    glm::vec2 mouseScrollDelta{0.f};
    std::string inputString; // characters typed this frame; '\b' erases, '\n' submits
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once at the start of every frame, before anything reads input.
    virtual void Poll(InputDeviceState& state) = 0;
};

// Per-frame input snapshot, fed by the current source.
class InputSystem final : public EngineSystem {
public:
    int Order() const override { return -1000; } // before the pointer router and everything else
    void OnFrameStart() override;

    void SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }
    InputSource* source() const { return source_.get(); }

    const InputDeviceState& state() const { return state_; }
    bool KeyHeld(KeyCode key) const;
    bool KeyDown(KeyCode key) const;
    bool KeyUp(KeyCode key) const;
    bool MouseHeld(int button) const;
    bool MouseDown(int button) const;
    bool MouseUp(int button) const;
    glm::vec2 mouseDelta() const { return mouseDelta_; }
    const std::vector<Touch>& touches() const { return touches_; }
    bool anyKeyDown() const { return !keysDown_.empty() || mouseDown_[0] || mouseDown_[1] || mouseDown_[2]; }
    // Smoothed (GetAxis) or raw (GetAxisRaw) value of a named axis; unknown names log once and read 0.
    float Axis(const std::string& name, bool raw);

private:
    std::shared_ptr<InputSource> source_;
    InputDeviceState state_;
    std::set<KeyCode> previousKeys_;
    std::set<KeyCode> keysDown_, keysUp_;
    std::array<bool, 3> previousMouse_{}, mouseDown_{}, mouseUp_{};
    glm::vec2 previousMousePosition_{0.f};
    glm::vec2 mouseDelta_{0.f};
    bool polledOnce_ = false;
    std::map<int, glm::vec2> fingerPositions_; // fingers seen last frame
    std::vector<Touch> touches_;
    float smoothHorizontal_ = 0.f, smoothVertical_ = 0.f;
    std::set<std::string> reportedUnknownAxes_;
};

// The game's view of input: statics over the engine's input system.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By key name ("space", "left shift", "a"); an unknown name is logged and reads false.
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static bool GetKeyUp(const std::string& name);
    static bool anyKey();
    static bool anyKeyDown();
    static const std::string& inputString();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mousePosition();
    static glm::vec2 mouseScrollDelta();

    // "Horizontal", "Vertical" (keys A/D, W/S and the arrows; GetAxis eases towards the keys
    // at 3 units per second and snaps to 0 on reversal), "Mouse X", "Mouse Y" (mouse motion
    // x 0.1), "Mouse ScrollWheel"; any axis a source reports by name.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);

    static int touchCount();
    // Touch i of this frame; out of range is logged and reads a default touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static void SetSource(std::shared_ptr<InputSource> source);
};

} // namespace engine
