/*
 * Converts a river's local control points to world space through the component's transform,
 * keeping their order, and registers the component type with its point list as a named field.
 */
#include "platform/spline/RiverSpline.h"

#include "engine/ComponentRegistry.h"
#include "engine/Transform.h"

namespace platform {

std::vector<glm::vec3> RiverSpline::ControlPointPositions() const {
    std::vector<glm::vec3> out;
    out.reserve(controlPoints.size());
    for (const glm::vec3& p : controlPoints) out.push_back(transform()->TransformPoint(p));
    return out;
}

void RegisterSplineTypes() {
    engine::ComponentRegistry::Get().Register<RiverSpline>("RiverSpline").Field("controlPoints", &RiverSpline::controlPoints);
}

} // namespace platform
