#pragma once
// Small helpers shared by the navigation mesh's build and its run-time side.
#include <glm/vec3.hpp>

class dtCrowd;

namespace engine::nav_detail {

// glm vectors as Recast/Detour's float triples, and back.
inline const float* F(const glm::vec3& v) { return &v.x; }
inline glm::vec3 V(const float* p) { return {p[0], p[1], p[2]}; }
// The area-mask bit (and Detour polygon flag) of an area.
inline int MaskOf(int area) { return 1 << area; }
// The obstacle-avoidance presets every crowd of the engine uses.
void SetupAvoidance(dtCrowd& crowd);

} // namespace engine::nav_detail
