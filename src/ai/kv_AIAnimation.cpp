/*
 * Feeds the animator from the enemy's velocity and heading, and hands the body to physics on
 * death. Awake finds the enemy and holds the rigid bodies kinematic; OnUpdate then smooths the
 * local velocity and turn into blend values each time it runs. Ragdolled switches the animator
 * off, releases and pushes the bodies, and schedules EnableGravity by its registered name.
 */
#include "ai/kv_AIAnimation.h"

#include <algorithm>
#include <cstring>

#include <glm/geometric.hpp>

#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"

namespace {
// Linear interpolation with the step clamped to 0..1, as the kit's blends use it.
float Lerp(float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.f, 1.f); }

// Bit for bit: the kept results are those of exactly these inputs (0 and -0 differ).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

kv_AIAnimation::kv_AIAnimation() { RegisterMethod(EnableGravityMethod, [this] { EnableGravity(); }); }

void kv_AIAnimation::Awake() {
    kv_UpdatableBehaviour::Awake();
    if (auto* own = GetComponent<engine::Animator>()) m_animator = own;
    if (engine::Transform* parent = transform()->parent()) {
        AI = parent->gameObject()->GetComponent<kv_AIShooterAgent>();
        AIHealth = parent->gameObject()->GetComponent<kv_AIShooterHealth>();
    }
    // A driver placed on the enemy's root itself still finds its enemy.
    if (!AI) AI = gameObject()->GetComponentInParent<kv_AIShooterAgent>();
    if (!AIHealth) AIHealth = gameObject()->GetComponentInParent<kv_AIShooterHealth>();
    // Kinematic bodies ignore forces, so the limbs stay under the animation's control until
    // Ragdolled releases them.
    for (const auto& body : mRigidBody)
        if (body) body->isKinematic = true;
}

engine::Transform* kv_AIAnimation::Body() const { return AI ? AI->transform() : transform(); }

void kv_AIAnimation::OnUpdate() {
    engine::Transform* body = Body();
    const glm::vec3 velocity = AI ? AI->vel : glm::vec3(0.f);
    const glm::quat rotation = body->rotation();
    const bool sameRotation = poseKept_ && SameBits(rotation, keptRotation_);
    // The local velocity depends on both rotation and velocity, so a change in either recomputes
    // it, while the yaw below needs only the rotation. poseKept_ starts the first pass with a full
    // computation.
    if (!sameRotation || !SameBits(velocity, keptVelocity_)) {
        keptLocalVelocity_ = body->InverseTransformDirection(velocity);
        keptVelocity_ = velocity;
    }
    if (!sameRotation) {
        keptYaw_ = engine::QuatToEulerY(rotation);
        keptRotation_ = rotation;
        poseKept_ = true;
    }
    localVelocity = keptLocalVelocity_;
    localVelocity.y = 0.f;

    const float dt = engine::Time::deltaTime();
    vertical = Lerp(vertical, localVelocity.z, dt * BlendLerp);
    horizontal = Lerp(horizontal, localVelocity.x, dt * BlendLerp);
    // Without overrideRun the forward blend stops at WalkBlendMax, and backward motion counts as
    // 0.
    if (!overrideRun) vertical = std::clamp(vertical, 0.f, WalkBlendMax);

    const float yaw = keptYaw_;
    // The reference yaw is renewed on even frames before the difference is taken. With yaw 10 on
    // frame 4 and 13 on frame 5, the turn is 0 and then 3 degrees; TurnLerp smooths out that
    // alternation.
    if (engine::Time::frameCount() % 2 == 0) lastYRotation = yaw;
    turnSpeed = engine::DeltaAngle(lastYRotation, yaw);
    TurnLerp = Lerp(TurnLerp, turnSpeed, dt * TurnLerpRate);

    movementSpeed = glm::length(velocity);

    if (!m_animator) return;
    engine::Animator* animator = m_animator.get();
    animator->SetFloat(verticalKey_, vertical);
    animator->SetFloat(horizontalKey_, horizontal);
    animator->SetFloat(speedKey_, movementSpeed);
    animator->SetFloat(turnKey_, TurnLerp);
    animator->SetBool(groundKey_, true);
}

void kv_AIAnimation::Ragdolled(bool explosion, const glm::vec3& direction, const glm::vec3& position) {
    ragdolled_ = true;
    if (m_animator) m_animator->SetEnabled(false);
    // Normalizing a zero vector would give NaN, so a missing direction means no push.
    const glm::vec3 push = glm::length(direction) > 0.f ? glm::normalize(direction) * PushForce : glm::vec3(0.f);
    for (size_t i = 0; i < HitBoxes.size(); ++i) {
        // Hit boxes and bodies pair up by index. A box without a body still turns solid but
        // receives no force.
        engine::Rigidbody* body = i < mRigidBody.size() ? mRigidBody[i].get() : nullptr;
        if (body) {
            body->isKinematic = false;
            body->detectCollisions = true;
        }
        if (engine::Collider* box = HitBoxes[i].get()) box->isTrigger = false;
        if (!body) continue;
        if (explosion)
            body->AddExplosionForce(ExplosionForce, position, ExplosionRadius);
        else
            body->AddForce(push);
    }
    // Gravity comes on only after GravityDelay, so the push acts on the bodies first.
    Invoke(EnableGravityMethod, GravityDelay);
}

void kv_AIAnimation::EnableGravity() {
    for (const auto& body : mRigidBody)
        if (body) body->useGravity = true;
}
