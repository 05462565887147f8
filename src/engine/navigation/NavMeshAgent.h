#pragma once
// The navigation agent: a DetourCrowd agent that moves its object along paths on the loaded
// scenes' navigation mesh. Enabling it snaps the object to the mesh; the navigation system moves
// it once per frame after Update (nothing moves while time is frozen). Its fields are applied to
// the simulation every frame; moving the object from elsewhere moves the agent along the mesh.
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/navigation/NavMeshWorld.h"

namespace engine {

class NavigationSystem;

class NavMeshAgent final : public Component {
public:
    ~NavMeshAgent() override;

    // steering (the engine's defaults)
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second, while updateRotation
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool autoBraking = true;
    bool isStopped = false;       // keeps the path, brakes to a standstill
    // the object follows the simulated position / turns towards the velocity
    bool updatePosition = true;
    bool updateRotation = true;
    // body and avoidance
    float radius = 0.5f;
    float height = 2.0f;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    int avoidancePriority = 50;   // kept for the game; DetourCrowd has no priorities
    int areaMask = kNavAllAreas;

    // path
    // False (with an error logged) when the agent is not enabled on the mesh; false when no
    // mesh is near `target`. The path is pending until the next navigation update.
    bool SetDestination(const glm::vec3& target);
    // The destination on the mesh while there is a path or a pending one, else the agent's
    // position; infinity when not on the mesh.
    glm::vec3 destination() const;
    void ResetPath();
    bool hasPath() const;
    bool pathPending() const;
    bool isPathStale() const { return false; }  // the mesh does not change under a path
    NavMeshPathStatus pathStatus() const;
    // Along the path to its end; 0 without a path; infinity while the path is pending.
    float remainingDistance() const;
    // The path corner the agent heads for.
    glm::vec3 steeringTarget() const;
    // A path from the agent to `target` with the agent's areas, without following it.
    bool CalculatePath(const glm::vec3& target, NavMeshPath& path) const;

    // movement
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& value);
    glm::vec3 desiredVelocity() const;
    // The simulated position (the object's position while updatePosition).
    glm::vec3 nextPosition() const;
    void SetNextPosition(const glm::vec3& position);
    // Moves the agent (and its object) to the mesh point nearest `position`, dropping its path.
    bool Warp(const glm::vec3& position);
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    NavAgentParams Params() const;
    // The system's world when this agent is in it, else null.
    NavMeshWorld* World() const;
    // Adds the agent at the object's position, snapping the object to the mesh.
    void Place(NavMeshWorld& world);
    void Forget() { id_ = kInvalidNavAgent; }
    // Before a step: the fields, and a move of the object made elsewhere.
    void PushState(NavMeshWorld& world);
    // After a step: the object's pose.
    void PullPose(NavMeshWorld& world, float dt);

    NavAgentId id_ = kInvalidNavAgent;
    NavAgentParams applied_;
    glm::vec3 syncedPosition_{0.0f};  // the object's position as the agent last left it
};

} // namespace engine
