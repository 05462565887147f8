/*
 * Look input comes from two independent sources. The pad polls each update: it asks the touch
 * helper for a usable finger, finds that finger among the current touches and keeps its movement,
 * which GetInput scales on request. The drag area is driven by pointer events instead, follows one
 * finger from press to lift and sends each step to its listeners.
 */
#include "player/TouchPad.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "player/kv_TouchHelper.h"

namespace {
engine::Ref<kv_TouchPad> g_pad;
}

// ---------------------------------------------------------------- look pad

kv_TouchPad* kv_TouchPad::Instance() {
    // The scene is searched only while no pad is cached; OnDestroy clears the cache so that a
    // later pad can be found.
    if (!g_pad) g_pad = engine::Ref<kv_TouchPad>(engine::FindObjectOfType<kv_TouchPad>());
    return g_pad.get();
}

void kv_TouchPad::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    // Another pad may be the cached one, so only the cached pad clears it.
    if (g_pad.get() == this) g_pad.reset();
}

void kv_TouchPad::OnUpdate() {
    m_TouchID = kv_TouchHelper::GetUsableTouch();
    if (m_TouchID == -1) return;
    for (const engine::Touch& t : engine::Input::touches()) {
        if (t.fingerId != m_TouchID) continue;
        m_Touch = t;
        const bool moved = t.phase == engine::TouchPhase::Moved;
        // A finger that rests or has just landed counts as no movement.
        Horizontal = moved ? t.deltaPosition.x : 0.f;
        Vertical = moved ? t.deltaPosition.y : 0.f;
        return;
    }
}

glm::vec2 kv_TouchPad::GetInput(float sensitivity) const {
    const float dt = engine::Time::deltaTime();
    // A movement of 20 at sensitivity 5 in a 0.02 s frame gives 2.
    return {Horizontal * sensitivity * dt, Vertical * sensitivity * dt};
}

// ---------------------------------------------------------------- drag area

void InputDragArea::OnPointerDown(engine::PointerEventData& eventData) {
    // While one finger holds the area, further fingers are ignored; their drags and lifts fail the
    // id checks below.
    if (touched) return;
    touched = true;
    pointerID = eventData.pointerId;
    origin = eventData.position;
}

void InputDragArea::OnDrag(engine::PointerEventData& eventData) {
    if (!touched || eventData.pointerId != pointerID) return;
    delta = eventData.position - origin;
    // Moving the origin along makes each delta a step, not the total: a press at x 100 dragged to
    // 110 and then 115 reports 10 and 5.
    origin = eventData.position;
    OnDeltaChange.Invoke(delta);
}

void InputDragArea::OnPointerUp(engine::PointerEventData& eventData) {
    if (!touched || eventData.pointerId != pointerID) return;
    delta = glm::vec2(0.f);
    touched = false;
}

// ---------------------------------------------------------------- raycast filter

bool IgnoreUiRaycastWhenInactive::IsRaycastLocationValid(glm::vec2) const { return gameObject()->activeInHierarchy(); }
