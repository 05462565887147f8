#pragma once
// Marks a point of a scene with a shape for the editor's scene view; it draws nothing
// at run time, so only its settings live here.
#include "engine/Color.h"
#include "engine/Component.h"

namespace Velqo::Utils {

enum class GizmoType { None = 0, Sphere = 1, Cube = 2, WireSphere = 3, WireCube = 4 };

class UtilityGizmo : public engine::Component {
public:
    GizmoType gizmoType = GizmoType::None;
    float dimension = 3.f; // sphere radius or cube side
    engine::Color gizmoColor{0.f, 1.f, 1.f, 1.f}; // cyan
};

} // namespace Velqo::Utils
