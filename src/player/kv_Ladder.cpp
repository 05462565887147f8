/*
 * Derives the ladder's line from three local points turned into world space on every call, so the
 * results follow a moved or rotated ladder.
 */
#include "player/kv_Ladder.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/Transform.h"

void kv_Ladder::Awake() { RegisterMethod(ReleaseMethod, [this] { Release(); }); }

glm::vec3 kv_Ladder::Bottom() const { return transform()->TransformPoint(BottomPoint); }
glm::vec3 kv_Ladder::Top() const { return transform()->TransformPoint(TopPoint); }
glm::vec3 kv_Ladder::TopExit() const { return transform()->TransformPoint(TopExitPoint); }
glm::vec3 kv_Ladder::Middle() const { return (Bottom() + Top()) * 0.5f; }
float kv_Ladder::Length() const { return glm::distance(Bottom(), Top()); }

glm::vec3 kv_Ladder::Up() const {
    const glm::vec3 line = Top() - Bottom();
    const float length = glm::length(line);
    // Ends that coincide have no direction; straight up is used instead of dividing by zero.
    return length > 1e-6f ? line / length : glm::vec3(0.f, 1.f, 0.f);
}

float kv_Ladder::Along(const glm::vec3& position) const { return glm::dot(position - Bottom(), Up()); }

glm::vec3 kv_Ladder::NearestPoint(const glm::vec3& position) const {
    // On a ladder of length 4, a position 5.2 along the line gives the top and one at -1 the
    // bottom.
    return Bottom() + Up() * std::clamp(Along(position), 0.f, Length());
}

void kv_Ladder::JumpOut() {
    CanUse = false;
    // Dropping the pending release makes a second jump start the full cooldown again.
    CancelInvoke(ReleaseMethod);
    Invoke(ReleaseMethod, JumpOutCooldown);
}
