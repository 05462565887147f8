/*
 * Turns a pointer position into a value: the place along the slider's axis becomes a fraction from
 * 0 to 1, then a value between the bounds, and Set clamps, stores and notifies. Reads clamp again,
 * because the bounds are public and can change after a value was stored.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamped(float v) const {
    // std::clamp needs its low bound first; minValue may be the larger.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return Clamped(value_); }

void Slider::Set(float v, bool sendCallback) {
    const float next = Clamped(v);
    // Compares with the clamped reading, so 5 set in a 0..1 slider already at 1 stores 1 and
    // notifies nobody.
    if (next == value()) {
        value_ = next;
        return;
    }
    value_ = next;
    if (sendCallback) onValueChanged.Invoke(next);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero.
    if (maxValue == minValue) return 0.f;
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.f, 1.f)); }

void Slider::SetFromPointer(glm::vec2 screenPoint) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->ScreenRect();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float length = r.size()[axis];
    if (length <= 0.f) return;
    float t = std::clamp((screenPoint[axis] - r.min[axis]) / length, 0.f, 1.f);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (IsActive() && IsInteractable()) SetFromPointer(eventData.position);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (IsActive() && IsInteractable()) SetFromPointer(eventData.position);
}

} // namespace engine
