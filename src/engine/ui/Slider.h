#pragma once
// A value in [minValue, maxValue] (whole numbers when wholeNumbers); pressing or dragging
// on the slider's rectangle sets it from the pointer's place along the slider.
#include "engine/ui/Selectable.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;

    // Read within the current range (a range changed later re-clamps what is read).
    float value() const;
    // Notifies when the value changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

private:
    friend void RegisterUiTypes();
    float Clamped(float v) const;
    void Set(float v, bool sendCallback);
    void SetFromPointer(glm::vec2 screenPoint);
    float value_ = 0.f;
};

} // namespace engine
