/*
 * Averages the members' positions by weight and moves the group's object there. Members with a
 * dead target or no positive weight stay in m_Targets but are left out of the sums.
 */
#include "engine/media/TargetGroup.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/Transform.h"
#include "engine/media/MediaSystem.h"

namespace engine {

void TargetGroup::AddMember(Transform* t, float weight, float radius) {
    // Adding a member again keeps its first weight and radius.
    if (!t || FindMember(t) >= 0) return;
    m_Targets.push_back(Target{Ref<Transform>(t), weight, radius});
}

void TargetGroup::RemoveMember(Transform* t) {
    std::erase_if(m_Targets, [t](const Target& m) { return m.target.get() == t; });
}

int TargetGroup::FindMember(const Transform* t) const {
    for (size_t i = 0; i < m_Targets.size(); ++i)
        if (m_Targets[i].target.get() == t) return static_cast<int>(i);
    return -1;
}

bool TargetGroup::IsEmpty() const {
    return std::none_of(m_Targets.begin(), m_Targets.end(), [](const Target& m) { return m.target && m.weight > 0.f; });
}

glm::vec3 TargetGroup::Center() const {
    glm::vec3 sum(0.f);
    float weights = 0.f;
    for (const auto& m : m_Targets)
        if (m.target && m.weight > 0.f) {
            // Weight 1 at x = 0 and weight 3 at x = 4 give 12 / 4 = 3.
            sum += m.target->position() * m.weight;
            weights += m.weight;
        }
    // The group's own position stands in when the weights sum to zero, which avoids the division.
    return weights > 0.f ? sum / weights : transform()->position();
}

float TargetGroup::Radius() const {
    const glm::vec3 c = Center();
    float r = 0.f;
    // From centre 3, a member at 0 with radius 1 reaches 4.
    for (const auto& m : m_Targets)
        if (m.target && m.weight > 0.f) r = std::max(r, glm::length(m.target->position() - c) + m.radius);
    return r;
}

void TargetGroup::OnEnable() { MediaSystem::Get().Add(this); }
void TargetGroup::OnDisable() { MediaSystem::Get().Remove(this); }

void TargetGroup::DoUpdate() {
    if (!IsEmpty()) transform()->SetPosition(Center());
}

} // namespace engine
