/*
 * Ties an object to its simulated agent in the NavMeshWorld. Place adds the agent; after that,
 * PushState carries fields and outside moves into the world before a step, and PullPose writes the
 * resulting pose back after it. syncedPosition_ links the two: it holds the object's position as
 * last left here, so a difference means that other code moved the object. The public calls reach
 * the world through World(), and most fall back to a neutral answer when the agent is not in it.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <limits>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

namespace {

constexpr float kMinTurnSpeed = 0.1f;  // m/s; slower than this the agent keeps its heading

// A null world counts as not placed, so after a true result callers can use the world without
// testing it again.
bool RequirePlaced(const NavMeshWorld* world, NavAgentId id, const char* what) {
    if (world && world->IsOnNavMesh(id)) return true;
    Debug::LogError(std::string("\"") + what +
                    "\" can only be called on an active agent that has been placed on a NavMesh.");
    return false;
}

} // namespace

NavMeshAgent::~NavMeshAgent() {
    if (id_ == kInvalidNavAgent) return;
    // Current() is tested for null, so an agent can be destroyed when no navigation system exists.
    if (NavigationSystem* system = NavigationSystem::Current()) system->Unregister(this);
}

void NavMeshAgent::OnEnable() { Engine::Get().System<NavigationSystem>().Register(this); }

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* system = NavigationSystem::Current()) system->Unregister(this);
}

// Both Place and PushState take the fields from here, so a new field reaches the simulation only
// once it is copied here. isStopped travels separately in PushState.
NavAgentParams NavMeshAgent::Params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.speed = speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.autoBraking = autoBraking;
    p.obstacleAvoidanceType = obstacleAvoidanceType;
    p.areaMask = areaMask;
    return p;
}

NavMeshWorld* NavMeshAgent::World() const {
    NavigationSystem* system = NavigationSystem::Current();
    if (!system) return nullptr;
    NavMeshWorld& world = system->world();  // may rebuild, placing this agent (anew)
    // id_ must be read after world() returns, because a rebuild in that call can give the agent
    // another id.
    return world.IsValid(id_) ? &world : nullptr;
}

void NavMeshAgent::Place(NavMeshWorld& world) {
    Transform* t = transform();
    // Remembering what was sent keeps the next PushState from sending the same parameters again.
    applied_ = Params();
    id_ = world.AddAgent(t->position(), applied_);
    if (id_ != kInvalidNavAgent && world.IsOnNavMesh(id_)) {
        if (updatePosition) t->SetPosition(world.Position(id_));
    } else {
        // The id is kept and the object stays where it is; calls that need a placed agent then
        // test IsOnNavMesh.
        Debug::LogWarning("Failed to create agent '" + gameObject()->name +
                          "' because it is not close enough to the NavMesh");
    }
    syncedPosition_ = t->position();
}

void NavMeshAgent::PushState(NavMeshWorld& world) {
    if (!world.IsValid(id_)) return;
    const NavAgentParams p = Params();
    if (!(p == applied_)) {
        world.SetAgentParams(id_, p);
        applied_ = p;
    }
    world.SetStopped(id_, isStopped);
    if (updatePosition) {
        const glm::vec3 pos = transform()->position();
        // The small tolerance ignores rounding noise. If the object was left at x = 2 and other
        // code sets it to 2.5, the difference of 0.5 moves the agent.
        if (glm::length(pos - syncedPosition_) > 1e-4f) world.MoveAgent(id_, pos);
    }
}

void NavMeshAgent::PullPose(NavMeshWorld& world, float dt) {
    if (!world.IsOnNavMesh(id_)) return;
    Transform* t = transform();
    if (updatePosition) t->SetPosition(world.Position(id_));
    if (updateRotation && dt > 0.0f) {
        glm::vec3 v = world.Velocity(id_);
        // Height is dropped so that the object turns about the vertical and does not tilt on
        // slopes.
        v.y = 0.0f;
        if (glm::length(v) > kMinTurnSpeed)
            t->SetRotation(RotateTowards(t->rotation(), LookRotation(v), angularSpeed * dt));
    }
    // Without this, the next PushState would take the agent's own step for a move made elsewhere.
    syncedPosition_ = t->position();
}

// ---- path

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    // World() runs in its own statement, before id_ is passed on, as it may change the id. A
    // disabled agent gives null here and so ends in the logged error.
    NavMeshWorld* world = isActiveAndEnabled() ? World() : nullptr;
    if (!RequirePlaced(world, id_, "SetDestination")) return false;
    return world->SetDestination(id_, target);
}

glm::vec3 NavMeshAgent::destination() const {
    NavMeshWorld* world = World();
    return world ? world->Destination(id_) : glm::vec3(std::numeric_limits<float>::infinity());
}

void NavMeshAgent::ResetPath() {
    NavMeshWorld* world = World();
    if (RequirePlaced(world, id_, "ResetPath")) world->ResetPath(id_);
}

bool NavMeshAgent::hasPath() const {
    NavMeshWorld* world = World();
    return world && world->HasPath(id_);
}

bool NavMeshAgent::pathPending() const {
    NavMeshWorld* world = World();
    return world && world->PathPending(id_);
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    NavMeshWorld* world = World();
    return world ? world->PathStatus(id_) : NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent::remainingDistance() const {
    NavMeshWorld* world = World();
    return world ? world->RemainingDistance(id_) : std::numeric_limits<float>::infinity();
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    NavMeshWorld* world = World();
    return world ? world->SteeringTarget(id_) : transform()->position();
}

bool NavMeshAgent::CalculatePath(const glm::vec3& target, NavMeshPath& path) const {
    NavMeshWorld* world = World();
    if (!world || !world->IsOnNavMesh(id_)) {
        path = NavMeshPath{};
        return false;
    }
    // The search starts at the simulated position, which can differ from the object's while
    // updatePosition is off.
    path = world->CalculatePath(world->Position(id_), target, areaMask);
    return path.status != NavMeshPathStatus::PathInvalid;
}

// ---- movement

glm::vec3 NavMeshAgent::velocity() const {
    NavMeshWorld* world = World();
    return world ? world->Velocity(id_) : glm::vec3(0.0f);
}

void NavMeshAgent::SetVelocity(const glm::vec3& value) {
    if (NavMeshWorld* world = World()) world->SetVelocity(id_, value);
}

glm::vec3 NavMeshAgent::desiredVelocity() const {
    NavMeshWorld* world = World();
    return world ? world->DesiredVelocity(id_) : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::nextPosition() const {
    NavMeshWorld* world = World();
    return world ? world->Position(id_) : transform()->position();
}

void NavMeshAgent::SetNextPosition(const glm::vec3& position) {
    NavMeshWorld* world = World();
    if (!world) return;
    world->MoveAgent(id_, position);
    // The position is read back because the agent may not end up exactly where it was sent.
    if (updatePosition) transform()->SetPosition(world->Position(id_));
    syncedPosition_ = transform()->position();
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    NavMeshWorld* world = World();
    // A failed warp returns before the object or syncedPosition_ is touched.
    if (!world || !world->Warp(id_, position)) return false;
    if (updatePosition) transform()->SetPosition(world->Position(id_));
    syncedPosition_ = transform()->position();
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    NavMeshWorld* world = World();
    return world && world->IsOnNavMesh(id_);
}

} // namespace engine
