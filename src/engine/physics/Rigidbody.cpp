/*
 * Forwards velocity, force and sleep calls to a Bullet body while the component is registered with
 * the PhysicsWorld, and keeps plain velocities while it is not. A non-null world_ is the switch:
 * state_->body is then dereferenced without a further test. Calls that change the motion keep one
 * order: PrepareBody, the kinematic test, the change, then activation, since Bullet does not
 * integrate a sleeping body. MovePosition and MoveRotation go through the transform instead and
 * need no world.
 */
#include "engine/physics/Rigidbody.h"

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

// The constructor and destructor are defined here because the header only forward-declares
// BodyState, and the unique_ptr needs the complete type to delete it.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::OnEnable() { Engine::Get().System<PhysicsWorld>().Register(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(this);
}

glm::vec3 Rigidbody::velocity() const { return world_ ? ToGlm(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!world_) {
        velocity_ = v;
        return;
    }
    world_->PrepareBody(this);
    if (isKinematic) return;
    state_->body->setLinearVelocity(ToBt(v));
    state_->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return world_ ? ToGlm(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!world_) {
        angularVelocity_ = w;
        return;
    }
    world_->PrepareBody(this);
    if (isKinematic) return;
    state_->body->setAngularVelocity(ToBt(w));
    state_->body->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!world_) return;
    world_->PrepareBody(this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    switch (mode) {
    case ForceMode::Force:
        rb.applyCentralForce(ToBt(force));
        break;
    case ForceMode::Acceleration:
        rb.applyCentralForce(ToBt(force) / rb.getInvMass());
        break;
    case ForceMode::Impulse:
        rb.applyCentralImpulse(ToBt(force));
        break;
    case ForceMode::VelocityChange:
        // Bullet's central force and impulse calls apply the linear factor themselves. Setting the
        // velocity directly does not, so it is multiplied in here to keep axes with a zero factor
        // still.
        rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
        break;
    }
    rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    if (!world_) return;
    world_->PrepareBody(this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    const btVector3 arm = ToBt(position) - rb.getWorldTransform().getOrigin();
    // Acceleration and VelocityChange are scaled by the mass so that Bullet's division by it
    // cancels out: a change of 3 on mass 2 is an impulse of 6, which adds 3 to the speed. A zero
    // inverse mass gives 0 here and so no push.
    const btScalar mass = rb.getInvMass() > 0 ? 1 / rb.getInvMass() : 0;
    switch (mode) {
    case ForceMode::Force:
        rb.applyForce(ToBt(force), arm);
        break;
    case ForceMode::Acceleration:
        rb.applyForce(ToBt(force) * mass, arm);
        break;
    case ForceMode::Impulse:
        rb.applyImpulse(ToBt(force), arm);
        break;
    case ForceMode::VelocityChange:
        rb.applyImpulse(ToBt(force) * mass, arm);
        break;
    }
    rb.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!world_) return;
    world_->PrepareBody(this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    const btMatrix3x3& invInertia = rb.getInvInertiaTensorWorld();
    switch (mode) {
    case ForceMode::Force:
        rb.applyTorque(ToBt(torque));
        break;
    case ForceMode::Acceleration:
        // The inverse of the world inverse inertia is the inertia, which turns an angular
        // acceleration into the torque that yields it. A singular matrix has no inverse, so the
        // torque is then left out.
        if (invInertia.determinant() != 0) rb.applyTorque(invInertia.inverse() * ToBt(torque));
        break;
    case ForceMode::Impulse:
        rb.applyTorqueImpulse(ToBt(torque));
        break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
        break;
    }
    rb.activate(true);
}

void Rigidbody::AddExplosionForce(float explosionForce, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    const glm::vec3 at = transform()->position();
    // The cut-off and the fall-off use the distance to the real point; only the direction uses the
    // lowered one. With force 100, radius 10 and distance 4 the falloff is 0.6 and the push 60.
    const float distance = glm::length(at - position);
    if (radius > 0.f && distance > radius) return;
    const glm::vec3 away = at - (position - glm::vec3(0.f, upwardsModifier, 0.f));
    const float len = glm::length(away);
    // At the very centre there is no direction to normalise, so the push goes straight up.
    const glm::vec3 dir = len > 1e-6f ? away / len : glm::vec3(0.f, 1.f, 0.f);
    const float falloff = radius > 0.f ? 1.f - distance / radius : 1.f;
    AddForce(dir * (explosionForce * falloff), mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) { transform()->SetPosition(position); }

void Rigidbody::MoveRotation(const glm::quat& rotation) { transform()->SetRotation(rotation); }

void Rigidbody::Sleep() {
    if (!world_) return;
    world_->PrepareBody(this);
    if (isKinematic) return;
    btRigidBody& rb = *state_->body;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // forceActivationState sets the state even on a body whose deactivation is disabled, where
    // setActivationState would not.
    rb.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (!world_) return;
    world_->PrepareBody(this);
    if (!isKinematic) state_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return world_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

} // namespace engine
