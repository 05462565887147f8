#pragma once
// Where a world point shows on the screen through the camera that renders the level; used
// by the HUD markers that follow places in the world.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class CameraBrain;
}

struct ScreenPoint {
    glm::vec2 position{0.f};
    bool behind = false;
};

// The camera that renders the level: the one tagged "MainCamera", else the first brain.
const engine::CameraBrain* MainCamera();

// Perspective projection with a vertical field of view (Y up, forward +Z). A point behind
// the camera comes out mirrored, as a renderer's projection gives it.
ScreenPoint WorldToScreenPoint(const engine::CameraBrain& camera, const glm::vec3& world);
