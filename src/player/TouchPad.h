#pragma once
// Drag surfaces: the look-drag pad that turns the cameras, a generic drag area, and the
// raycast filter that lets a hidden widget stop taking hits.
#include <glm/vec2.hpp>

#include "engine/input/Input.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"
#include "framework/match/kv_UpdatableBehaviour.h"

// Follows the look finger (the touch hub's unclaimed finger) and reports its motion.
class kv_TouchPad : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_TouchPad)
public:
    // The look finger's motion this frame, in pixels; 0 while it rests.
    float Vertical = 0.f;
    float Horizontal = 0.f;
    engine::Touch m_Touch;
    int m_TouchID = -1;

    // The scene's pad, searched on first use.
    static kv_TouchPad* Instance();

    void OnUpdate() override;
    void OnDestroy() override;

    // The motion scaled by `sensitivity` and the frame time.
    glm::vec2 GetInput(float sensitivity) const;
};

// Tracks the first finger that presses it and reports that finger's drag steps.
class InputDragArea : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
public:
    engine::Event<glm::vec2> OnDeltaChange;
    glm::vec2 origin{0.f};
    glm::vec2 delta{0.f};
    bool touched = false;
    int pointerID = 0;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};

// A widget with this filter takes hits only while its object is active in the hierarchy.
class IgnoreUiRaycastWhenInactive : public engine::Component, public engine::ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;
};
