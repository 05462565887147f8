/*
 * Plays back a queue of frames, each a list of small functions that edit the device state. The
 * Frame methods only store such a function and return the frame for chaining; nothing happens
 * until Poll reaches that frame. Checks on fingers therefore run at poll time, against the state
 * that earlier events have left.
 */
#include "engine/input/ScriptedInputSource.h"

#include <algorithm>

#include "engine/Debug.h"

namespace engine {
namespace {

// The pointer goes into the fingers vector, so use it before a finger is added or removed.
InputDeviceState::Finger* FindFinger(InputDeviceState& s, int fingerId) {
    for (auto& f : s.fingers)
        if (f.fingerId == fingerId) return &f;
    return nullptr;
}

void MissingFinger(const char* what, int fingerId) {
    Debug::LogError(std::string("Scripted input: ") + what + " of finger " + std::to_string(fingerId) +
                    ", which is not on the screen");
}

} // namespace

// Counts from the front of the queue, so the same number means a later frame after each poll.
// Negative values count as 0. Growing a deque at its end keeps references valid, so a frame
// obtained earlier can still be filled until it is polled.
ScriptedInputSource::Frame& ScriptedInputSource::At(int framesFromNow) {
    const size_t index = static_cast<size_t>(std::max(0, framesFromNow));
    while (frames_.size() <= index) frames_.emplace_back();
    return frames_[index];
}

void ScriptedInputSource::Poll(InputDeviceState& state) {
    // Once the script has run out, the devices stay as the last event left them.
    if (frames_.empty()) return;
    Frame frame = std::move(frames_.front());
    // Frames without events use up a poll as well: with only At(0) and At(2) filled, the second
    // poll changes nothing.
    frames_.pop_front();
    for (auto& e : frame.events_) e(state);
}

using Frame = ScriptedInputSource::Frame;

Frame& Frame::Press(KeyCode key) {
    events_.push_back([key](InputDeviceState& s) { s.keysHeld.insert(key); });
    return *this;
}
Frame& Frame::Release(KeyCode key) {
    events_.push_back([key](InputDeviceState& s) { s.keysHeld.erase(key); });
    return *this;
}
Frame& Frame::MouseDown(int button) {
    events_.push_back([button](InputDeviceState& s) {
        if (button >= 0 && button < 3) s.mouseButtons[static_cast<size_t>(button)] = true;
    });
    return *this;
}
Frame& Frame::MouseUp(int button) {
    events_.push_back([button](InputDeviceState& s) {
        if (button >= 0 && button < 3) s.mouseButtons[static_cast<size_t>(button)] = false;
    });
    return *this;
}
Frame& Frame::MouseMove(glm::vec2 position) {
    events_.push_back([position](InputDeviceState& s) { s.mousePosition = position; });
    return *this;
}
Frame& Frame::Scroll(glm::vec2 delta) {
    // Adds up, so several scrolls in one frame count together; the input system zeroes the delta
    // before each poll.
    events_.push_back([delta](InputDeviceState& s) { s.mouseScrollDelta += delta; });
    return *this;
}
Frame& Frame::Type(const std::string& characters) {
    events_.push_back([characters](InputDeviceState& s) { s.inputString += characters; });
    return *this;
}
Frame& Frame::SetAxis(const std::string& name, float value) {
    events_.push_back([name, value](InputDeviceState& s) { s.axes[name] = value; });
    return *this;
}
Frame& Frame::TouchDown(int fingerId, glm::vec2 position) {
    events_.push_back([fingerId, position](InputDeviceState& s) {
        if (FindFinger(s, fingerId)) {
            Debug::LogError("Scripted input: finger " + std::to_string(fingerId) + " is already down");
            return;
        }
        s.fingers.push_back({fingerId, position, false});
    });
    return *this;
}
Frame& Frame::TouchMove(int fingerId, glm::vec2 position) {
    events_.push_back([fingerId, position](InputDeviceState& s) {
        if (auto* f = FindFinger(s, fingerId))
            f->position = position;
        else
            MissingFinger("move", fingerId);
    });
    return *this;
}
// Removing the finger is what makes the input system report Ended. Queue a new TouchDown with the
// same id for a later frame, or the two polls look like one unbroken touch.
Frame& Frame::TouchUp(int fingerId) {
    events_.push_back([fingerId](InputDeviceState& s) {
        if (!FindFinger(s, fingerId)) return MissingFinger("release", fingerId);
        std::erase_if(s.fingers, [fingerId](const InputDeviceState::Finger& f) { return f.fingerId == fingerId; });
    });
    return *this;
}
Frame& Frame::TouchCancel(int fingerId) {
    events_.push_back([fingerId](InputDeviceState& s) {
        // Only marked, not removed: the input system has to see the finger once more to report
        // Canceled, and then erases it itself.
        if (auto* f = FindFinger(s, fingerId))
            f->canceled = true;
        else
            MissingFinger("cancel", fingerId);
    });
    return *this;
}

} // namespace engine
