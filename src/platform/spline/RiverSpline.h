#pragma once
// The river spline tool's spline: control points in the object's own space, in order
// along the river. The game reads only their world positions.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace platform {

class RiverSpline : public engine::Component {
public:
    std::vector<glm::vec3> controlPoints; // local space

    std::vector<glm::vec3> ControlPointPositions() const;
};

// Registers the spline with the scene loader.
void RegisterSplineTypes();

} // namespace platform
