/*
 * Turns the device state a source reports into what the game reads during one frame. At frame
 * start the system saves the last state, lets the source edit the current one in place, and
 * derives presses, releases, mouse motion and touch phases from the difference between the two. It
 * then eases the two keyboard axes, which needs the freshly polled keys. The queries in the rest
 * of the file only read these results, and the static functions at the end forward to the engine's
 * input system.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/Debug.h"
#include "engine/Transform.h"

namespace engine {
namespace {

using namespace std::string_view_literals;

// Looked up on every call instead of cached, since the system belongs to the engine instance.
InputSystem& Sys() { return Engine::Get().System<InputSystem>(); }

// The keyboard axes' easing, per second of real time.
constexpr float kAxisSensitivity = 3.f;
constexpr float kAxisGravity = 3.f;
constexpr float kMouseAxisScale = 0.1f;

// Compares sizes but keeps the sign: 0.4 and -0.7 give -0.7. On a tie the first argument wins.
float Largest(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// Moves an axis one frame's step towards its keys. With dt 0.1 the step is 0.3, so a held key
// takes the axis from 0 to 0.3, then 0.6. Reversing from 0.6 towards -1 drops to 0 first and gives
// -0.3 in the same frame.
float EaseAxis(float current, float target, float dt) {
    if (target == 0.f) return MoveTowards(current, 0.f, kAxisGravity * dt);
    if (current != 0.f && (current > 0.f) != (target > 0.f)) current = 0.f; // snap on reversal
    return MoveTowards(current, target, kAxisSensitivity * dt);
}

// Guards the three-element button arrays, so an out-of-range button reads false instead of
// indexing past them.
bool ValidButton(int button) { return button >= 0 && button < 3; }

} // namespace

// ---------------------------------------------------------------- system

void InputSystem::OnFrameStart() {
    // These copies must be taken before the poll, because the source writes into state_ itself;
    // afterwards the old values are gone.
    previousKeys_ = state_.keysHeld;
    previousMouse_ = state_.mouseButtons;
    previousMousePosition_ = state_.mousePosition;
    state_.mouseScrollDelta = glm::vec2(0.f);
    state_.inputString.clear();
    // Without a source the held keys, buttons and fingers stay as they were, so the comparisons
    // below find no new presses or releases.
    if (source_) source_->Poll(state_);

    keysDown_.clear();
    keysUp_.clear();
    // Held now but not before is a press; the reverse below is a release. A key that goes down and
    // up again within a single poll shows up in neither set. std::set_difference needs sorted
    // ranges, which std::set provides.
    std::set_difference(state_.keysHeld.begin(), state_.keysHeld.end(), previousKeys_.begin(), previousKeys_.end(),
                        std::inserter(keysDown_, keysDown_.begin()));
    std::set_difference(previousKeys_.begin(), previousKeys_.end(), state_.keysHeld.begin(), state_.keysHeld.end(),
                        std::inserter(keysUp_, keysUp_.begin()));
    for (int b = 0; b < 3; ++b) {
        mouseDown_[b] = state_.mouseButtons[b] && !previousMouse_[b];
        mouseUp_[b] = !state_.mouseButtons[b] && previousMouse_[b];
    }
    // No motion in the first frame: there is no earlier position to move from.
    mouseDelta_ = polledOnce_ ? state_.mousePosition - previousMousePosition_ : glm::vec2(0.f);
    polledOnce_ = true;

    // Unscaled time, so touches and axis easing keep their pace when the game's time scale
    // changes.
    const float dt = Engine::Get().time().unscaledDeltaTime;
    touches_.clear();
    // Collects the positions the next frame compares with. It stays apart from fingerPositions_
    // because the loop for lifted fingers still needs the old map.
    std::map<int, glm::vec2> seen;
    for (const auto& f : state_.fingers) {
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        t.deltaTime = dt;
        auto prev = fingerPositions_.find(f.fingerId);
        if (prev == fingerPositions_.end()) {
            // A finger that appears already canceled is reported as Canceled without a Began
            // before it.
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Began;
        } else {
            t.deltaPosition = f.position - prev->second;
            // The comparison is exact, so the smallest change of position counts as Moved. A
            // finger lifted and put down again under the same id within one poll also lands here,
            // not at Began.
            t.phase = f.canceled ? TouchPhase::Canceled
                      : t.deltaPosition != glm::vec2(0.f) ? TouchPhase::Moved
                                                           : TouchPhase::Stationary;
        }
        // A canceled finger is not remembered; otherwise the next frame would find it gone and
        // report it a second time, as Ended.
        if (!f.canceled) seen[f.fingerId] = f.position;
        touches_.push_back(t);
    }
    // Lifted fingers are reported once more, Ended, where they left the screen.
    for (const auto& [id, pos] : fingerPositions_) {
        // Canceled fingers are still in state_.fingers here and count as present, so they do not
        // get an Ended touch besides their Canceled one. That is why they are erased only after
        // this loop.
        const bool present = std::any_of(state_.fingers.begin(), state_.fingers.end(),
                                         [id = id](const InputDeviceState::Finger& f) { return f.fingerId == id; });
        if (present) continue;
        Touch t;
        t.fingerId = id;
        t.position = pos;
        t.deltaTime = dt;
        t.phase = TouchPhase::Ended;
        touches_.push_back(t);
    }
    std::erase_if(state_.fingers, [](const InputDeviceState::Finger& f) { return f.canceled; });
    fingerPositions_ = std::move(seen);

    // Opposite keys cancel out: D and A held together give 1 - 1 = 0, while D with the right arrow
    // still gives 1.
    auto keyAxis = [&](KeyCode pos, KeyCode posAlt, KeyCode neg, KeyCode negAlt) {
        return (KeyHeld(pos) || KeyHeld(posAlt) ? 1.f : 0.f) - (KeyHeld(neg) || KeyHeld(negAlt) ? 1.f : 0.f);
    };
    smoothHorizontal_ = EaseAxis(smoothHorizontal_, keyAxis(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow), dt);
    smoothVertical_ = EaseAxis(smoothVertical_, keyAxis(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow), dt);
}

// Mouse buttons have key codes too but are kept in their own array, so their codes are turned into
// button indices: Mouse1 is 324, and 324 - 323 gives button 1. KeyDown and KeyUp route them the
// same way.
bool InputSystem::KeyHeld(KeyCode key) const {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse2))
        return MouseHeld(k - static_cast<int>(KeyCode::Mouse0));
    return state_.keysHeld.count(key) > 0;
}

bool InputSystem::KeyDown(KeyCode key) const {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse2))
        return MouseDown(k - static_cast<int>(KeyCode::Mouse0));
    return keysDown_.count(key) > 0;
}

bool InputSystem::KeyUp(KeyCode key) const {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(KeyCode::Mouse0) && k <= static_cast<int>(KeyCode::Mouse2))
        return MouseUp(k - static_cast<int>(KeyCode::Mouse0));
    return keysUp_.count(key) > 0;
}

bool InputSystem::MouseHeld(int button) const { return ValidButton(button) && state_.mouseButtons[button]; }
bool InputSystem::MouseDown(int button) const { return ValidButton(button) && mouseDown_[button]; }
bool InputSystem::MouseUp(int button) const { return ValidButton(button) && mouseUp_[button]; }

// Combines keyboard or mouse with the analogue value a source reported under the same name, the
// larger size winning. A source's axis that is none of the built-in names is returned as it is.
float InputSystem::Axis(const std::string& name, bool raw) {
    auto it = state_.axes.find(name);
    const float analogue = it != state_.axes.end() ? it->second : 0.f;
    auto keys = [&](KeyCode pos, KeyCode posAlt, KeyCode neg, KeyCode negAlt, float smooth) {
        // The raw value is computed from the keys at once, as -1, 0 or 1; the smoothed one was
        // already eased at frame start, so reading an axis several times in a frame does not
        // advance it.
        if (!raw) return smooth;
        return (KeyHeld(pos) || KeyHeld(posAlt) ? 1.f : 0.f) - (KeyHeld(neg) || KeyHeld(negAlt) ? 1.f : 0.f);
    };
    // Compared as views: the lengths first, so most names are ruled out without reading them.
    const std::string_view axis(name);
    if (axis == "Horizontal"sv)
        return Largest(keys(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow, smoothHorizontal_), analogue);
    if (axis == "Vertical"sv)
        return Largest(keys(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow, smoothVertical_), analogue);
    // A move of 30 pixels to the right since the last frame reads as 3.
    if (axis == "Mouse X"sv) return Largest(mouseDelta_.x * kMouseAxisScale, analogue);
    if (axis == "Mouse Y"sv) return Largest(mouseDelta_.y * kMouseAxisScale, analogue);
    if (axis == "Mouse ScrollWheel"sv) return Largest(state_.mouseScrollDelta.y * kMouseAxisScale, analogue);
    if (it != state_.axes.end()) return analogue;
    // insert reports true only for a name not yet in the set, which limits the error to one per
    // name even when the axis is read every frame.
    if (reportedUnknownAxes_.insert(name).second) Debug::LogError("Input Axis " + name + " is not setup.");
    return 0.f;
}

// ---------------------------------------------------------------- statics

namespace {
// Logs on each call with an unknown name, unlike the axes, which remember the names they have
// reported.
std::optional<KeyCode> NamedKey(const std::string& name) {
    auto key = KeyCodeFromName(name);
    if (!key) Debug::LogError("Input Key named: " + name + " is unknown");
    return key;
}
} // namespace

bool Input::GetKey(KeyCode key) { return Sys().KeyHeld(key); }
bool Input::GetKeyDown(KeyCode key) { return Sys().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return Sys().KeyUp(key); }
bool Input::GetKey(const std::string& name) {
    auto key = NamedKey(name);
    return key && GetKey(*key);
}
bool Input::GetKeyDown(const std::string& name) {
    auto key = NamedKey(name);
    return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(const std::string& name) {
    auto key = NamedKey(name);
    return key && GetKeyUp(*key);
}
bool Input::anyKey() {
    const auto& s = Sys().state();
    return !s.keysHeld.empty() || s.mouseButtons[0] || s.mouseButtons[1] || s.mouseButtons[2];
}
bool Input::anyKeyDown() { return Sys().anyKeyDown(); }
// Refers to the system's own string, which is cleared at the next frame start; copy it to keep the
// text longer.
const std::string& Input::inputString() { return Sys().state().inputString; }

bool Input::GetMouseButton(int button) { return Sys().MouseHeld(button); }
bool Input::GetMouseButtonDown(int button) { return Sys().MouseDown(button); }
bool Input::GetMouseButtonUp(int button) { return Sys().MouseUp(button); }
glm::vec2 Input::mousePosition() { return Sys().state().mousePosition; }
glm::vec2 Input::mouseScrollDelta() { return Sys().state().mouseScrollDelta; }

float Input::GetAxis(const std::string& name) { return Sys().Axis(name, false); }
float Input::GetAxisRaw(const std::string& name) { return Sys().Axis(name, true); }

int Input::touchCount() { return static_cast<int>(Sys().touches().size()); }
// The default touch returned for a bad index has finger id 0 and phase Began, just as a real one
// might, so callers should keep the index below touchCount().
Touch Input::GetTouch(int index) {
    const auto& all = Sys().touches();
    if (index < 0 || index >= static_cast<int>(all.size())) {
        Debug::LogError("Input.GetTouch: index " + std::to_string(index) + " out of bounds (" +
                        std::to_string(all.size()) + " touches)");
        return Touch{};
    }
    return all[static_cast<size_t>(index)];
}
// The list is refilled at each frame start, so a reference held across frames shows the new
// frame's touches.
const std::vector<Touch>& Input::touches() { return Sys().touches(); }

// Only the source changes: keys and fingers the old one left held stay held until the new one
// alters them.
void Input::SetSource(std::shared_ptr<InputSource> source) { Sys().SetSource(std::move(source)); }

} // namespace engine
