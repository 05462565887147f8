#pragma once
// The river's ambience emitter: once a second it finds the point of the river nearest the
// local player (on the segment between the two control points nearest to the player) and
// every frame slides toward it. A river of fewer than two control points stays silent.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Transform.h"

class RiverSFXFollow : public engine::Component {
public:
    engine::Ref<engine::Transform> riverSFXObject; // the emitter, with an audio source below it
    float volume = 0.35f;
    engine::Ref<engine::Transform> playerRef;
    std::vector<glm::vec3> waypoints; // the river splines' control points, in order
    glm::vec3 closestPointOnPath{0.f};

    static constexpr const char* CheckMethod = "FindClosestPointOnPath";
    static constexpr float CheckInterval = 1.f;

    RiverSFXFollow();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The point of segment [a, b] nearest to p; a when the two coincide.
    static glm::vec3 ClosestPointOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);
    void FindClosestPointOnPath();

private:
    void OnLocalPlayerSpawn();
    bool hasTarget_ = false;
};
