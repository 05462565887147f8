/*
 * A pointer event becomes an input vector in OnDrag, which also places the handle; Horizontal and
 * Vertical read that vector later, with snapping if it is switched on. The floating stick wraps
 * the same steps: on a press it moves the background under the finger, claims the finger and then
 * runs the base press, and on release it undoes this. Claims live in the touch hub's list, which
 * the finger blocker shares, so each claim needs its matching release.
 */
#include "player/TouchJoystick.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "player/kv_TouchHelper.h"

// ---------------------------------------------------------------- fingers

void ClaimTouch(int fingerId) {
    kv_TouchHelper* hub = kv_TouchHelper::Instance();
    if (!hub) return;
    auto& claimed = hub->ActiveIgnoreTouches;
    // A finger is listed at most once through here, so a single release frees it even if two
    // widgets tried to claim it.
    if (std::find(claimed.begin(), claimed.end(), fingerId) != claimed.end()) {
        engine::Debug::LogWarning("Touch " + std::to_string(fingerId) + " is already in the list of active touches to ignore!");
        return;
    }
    claimed.push_back(fingerId);
}

void ReleaseTouch(int fingerId) {
    kv_TouchHelper* hub = kv_TouchHelper::Instance();
    if (!hub) return;
    auto& claimed = hub->ActiveIgnoreTouches;
    auto it = std::find(claimed.begin(), claimed.end(), fingerId);
    if (it == claimed.end()) {
        engine::Debug::LogWarning("Touch " + std::to_string(fingerId) + " is not in the list of active touches to ignore!");
        return;
    }
    claimed.erase(it);
}

void kv_TouchBloquer::OnPointerDown(engine::PointerEventData& eventData) { ClaimTouch(eventData.pointerId); }
void kv_TouchBloquer::OnPointerUp(engine::PointerEventData& eventData) { ReleaseTouch(eventData.pointerId); }

// ---------------------------------------------------------------- stick

void CustomJoystick::Start() {
    // Negative settings are taken by their size, so the dead zone compares properly with a length.
    handleRange = std::abs(handleRange);
    deadZone = std::abs(deadZone);
    baseRect = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    canvas = engine::Ref<engine::Canvas>(engine::CanvasOf(gameObject()));
    if (!canvas) engine::Debug::LogError("The Joystick is not placed inside a canvas");
    const glm::vec2 center(0.5f);
    if (background) background->pivot = center;
    if (handle) {
        // With anchors and pivot all centred, an anchored position of zero is the middle of the
        // handle's parent.
        handle->anchorMin = handle->anchorMax = handle->pivot = center;
        handle->anchoredPosition = glm::vec2(0.f);
    }
}

void CustomJoystick::OnPointerDown(engine::PointerEventData& eventData) { OnDrag(eventData); }

void CustomJoystick::OnDrag(engine::PointerEventData& eventData) {
    if (!background) return;
    const glm::vec2 center = background->ScreenPosition();
    const glm::vec2 radius = background->size() * 0.5f;
    // A background without width or height would make the division below fail, so the input keeps
    // its last value.
    if (radius.x <= 0.f || radius.y <= 0.f) return;
    // With a 200 by 200 background the radius is 100. A finger 300 right and 400 up gives (3, 4),
    // of length 5, which is scaled to (0.6, 0.8); at handleRange 1 the handle sits at (60, 80).
    input = (eventData.position - center) / radius;
    // The unused axis is dropped before the length is taken, so movement along it neither leaves
    // the dead zone nor shortens the other axis.
    if (axisOptions == AxisOptions::Horizontal) input.y = 0.f;
    if (axisOptions == AxisOptions::Vertical) input.x = 0.f;
    const float magnitude = glm::length(input);
    if (magnitude <= deadZone)
        input = glm::vec2(0.f);
    else if (magnitude > 1.f)
        input /= magnitude;
    if (handle) handle->anchoredPosition = input * radius * handleRange;
}

void CustomJoystick::OnPointerUp(engine::PointerEventData&) { ResetPosition(); }

void CustomJoystick::ResetPosition() {
    input = glm::vec2(0.f);
    if (handle) handle->anchoredPosition = glm::vec2(0.f);
}

float CustomJoystick::Horizontal() const { return snapX ? SnapFloat(input.x, SnapAxis::Horizontal) : input.x; }
float CustomJoystick::Vertical() const { return snapY ? SnapFloat(input.y, SnapAxis::Vertical) : input.y; }

float CustomJoystick::SnapFloat(float value, SnapAxis snapAxis) const {
    if (value == 0.f) return 0.f;
    const float sign = value > 0.f ? 1.f : -1.f;
    if (axisOptions != AxisOptions::Both) return sign;
    // The angle from straight up runs from 0 to 180 degrees. An axis snaps to 0 when the stick
    // points within 22.5 degrees of the other axis: input (0.3, 0.9) lies about 18 degrees from
    // up, so it gives horizontal 0 and vertical 1, while (0.6, 0.8) at about 37 degrees gives 1 on
    // both.
    const float angle = engine::Angle(glm::vec3(input, 0.f), glm::vec3(0.f, 1.f, 0.f));
    if (snapAxis == SnapAxis::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.f : sign;
    return angle > 67.5f && angle < 112.5f ? 0.f : sign;
}

glm::vec2 CustomJoystick::ScreenPointToAnchoredPosition(glm::vec2 screenPosition) const {
    if (!baseRect) return glm::vec2(0.f);
    const glm::vec2 size = baseRect->size();
    const glm::vec2 local = baseRect->ScreenPointToLocal(screenPosition);
    const glm::vec2 anchorMax = background ? background->anchorMax : glm::vec2(0.f);
    // The pivot term shifts the origin to the lower left corner, the anchor term on to the
    // background's anchor. With size (400, 200), a centred pivot and anchorMax zero, local (-100,
    // -50) becomes (100, 50).
    return local - anchorMax * size + baseRect->pivot * size;
}

// ---------------------------------------------------------------- floating stick

void CustomFloatingJoystick::Start() {
    CustomJoystick::Start();
    // This is the resting place that a release returns to when returnToOriginalPositionOnUp is
    // set.
    if (background) _originalAnchoredPosition = background->anchoredPosition;
}

void CustomFloatingJoystick::OnEnable() {
    if (lastEventData) {
        // A copy is passed because OnPointerUp clears lastEventData while its argument is still in
        // use. Going through OnPointerUp also gives up the claim on the finger, which
        // ResetPosition alone would not.
        engine::PointerEventData release = *lastEventData;
        release.position = _originalAnchoredPosition;
        OnPointerUp(release);
    } else {
        ResetPosition();
    }
}

void CustomFloatingJoystick::OnApplicationPause(bool) { ResetPosition(); }

void CustomFloatingJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    lastEventData = eventData;
    // The background moves before the base press runs, because that press measures the input from
    // the background's new place.
    if (background) background->anchoredPosition = ScreenPointToAnchoredPosition(eventData.position);
    FadeImages(PressColor);
    ClaimTouch(eventData.pointerId);
    CustomJoystick::OnPointerDown(eventData);
}

void CustomFloatingJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    if (returnToOriginalPositionOnUp && background) background->anchoredPosition = _originalAnchoredPosition;
    FadeImages(NormalColor);
    ReleaseTouch(eventData.pointerId);
    lastEventData.reset();
    CustomJoystick::OnPointerUp(eventData);
}

void CustomFloatingJoystick::FadeImages(engine::Color target) {
    for (engine::Image* image : {stickImage.get(), backImage.get()})
        if (image) image->CrossFadeColor(target, Duration, true, true);
}
