#pragma once
// Turns its object while the pointer drags on it (the main-menu character). The drag comes
// from the pointer router, so the object needs something under the pointer to hit.
#include "engine/Component.h"
#include "engine/ui/PointerEvents.h"

namespace Velqo::Utils {

class RotateGO : public engine::Component, public engine::IDragHandler {
public:
    float rotationSpeed = 0.2f; // degrees per unit of the "Mouse X" axis

    void OnDrag(engine::PointerEventData& eventData) override;
};

} // namespace Velqo::Utils
