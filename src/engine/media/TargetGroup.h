#pragma once
// A framing group: weighted targets with radii. Every late frame its object moves to the
// weighted centre of its live targets, so a camera looking at the group frames them all.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

class Transform;

class TargetGroup : public Component {
public:
    struct Target {
        Ref<Transform> target;
        float weight = 1.f;
        float radius = 0.f;
    };
    std::vector<Target> m_Targets;

    void AddMember(Transform* t, float weight, float radius);
    void RemoveMember(Transform* t);
    int FindMember(const Transform* t) const; // -1 when absent
    // No live target of positive weight.
    bool IsEmpty() const;
    glm::vec3 Center() const;
    // Radius of a sphere about the centre that holds every live target's own sphere.
    float Radius() const;

    void OnEnable() override;
    void OnDisable() override;
    // Moves the group's object to the centre (the media system, every late frame).
    void DoUpdate();
};

} // namespace engine
