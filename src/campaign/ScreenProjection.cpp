/*
 * Picks the rendering camera and turns a world point into pixels by moving it into the camera's
 * own axes and dividing by its depth.
 */
#include "campaign/ScreenProjection.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/media/CameraBrain.h"

const engine::CameraBrain* MainCamera() {
    // A tagged object without a brain falls through to the general search.
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("MainCamera"))
        if (auto* brain = tagged->GetComponent<engine::CameraBrain>()) return brain;
    return engine::FindObjectOfType<engine::CameraBrain>();
}

ScreenPoint WorldToScreenPoint(const engine::CameraBrain& camera, const glm::vec3& world) {
    const engine::CameraPose& pose = camera.output();
    const glm::vec3 toTarget = world - pose.position;
    const glm::vec3 local = glm::inverse(pose.rotation) * toTarget;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    const float tanHalf = std::tan(glm::radians(pose.fieldOfView) * 0.5f);
    const float aspect = height > 0.f ? width / height : 1.f;
    float depth = local.z;
    // Keeps the division below from meeting zero while preserving which side of the camera the
    // point is on.
    if (std::fabs(depth) < 1e-4f) depth = depth < 0.f ? -1e-4f : 1e-4f;
    ScreenPoint p;
    // Each axis maps -1..1 to 0..size. With a 90 degree field and a height of 1080, a point 5 up
    // and 10 ahead gives y = 810.
    p.position.x = (local.x / (depth * tanHalf * aspect) * 0.5f + 0.5f) * width;
    p.position.y = (local.y / (depth * tanHalf) * 0.5f + 0.5f) * height;
    p.behind = glm::dot(toTarget, pose.rotation * glm::vec3(0.f, 0.f, 1.f)) < 0.f;
    return p;
}
