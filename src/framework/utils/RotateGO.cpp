#include "framework/utils/RotateGO.h"

#include "engine/Transform.h"
#include "engine/input/Input.h"

namespace Velqo::Utils {

void RotateGO::OnDrag(engine::PointerEventData& /*eventData*/) {
    // About the downward axis: dragging right turns the character to its left.
    const float degrees = engine::Input::GetAxis("Mouse X") * rotationSpeed;
    transform()->Rotate(glm::vec3(0.f, -degrees, 0.f));
}

} // namespace Velqo::Utils
