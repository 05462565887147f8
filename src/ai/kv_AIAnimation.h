#pragma once
// The enemy's animator driver, on the body's model object (the one with the animator, a
// child of the enemy's root): every frame, through the update dispatcher, it turns the
// agent's navigation velocity and turning into the locomotion blend parameters; at death
// it lets the body go as a ragdoll. While the enemy lives the ragdoll's bodies stay
// kinematic, so the body is purely animated.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/Animator.h"

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_AIShooterAgent;
class kv_AIShooterHealth;

class kv_AIAnimation : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_AIAnimation)
public:
    // animator parameters written every frame
    static constexpr const char* VerticalParam = "Vertical";
    static constexpr const char* HorizontalParam = "Horizontal";
    static constexpr const char* SpeedParam = "Speed";
    static constexpr const char* TurnParam = "Turn";
    static constexpr const char* GroundParam = "isGround";

    static constexpr float BlendLerp = 10.f;  // "Vertical"/"Horizontal" follow the velocity at frame time x this
    static constexpr float TurnLerpRate = 7.f;
    static constexpr float WalkBlendMax = 0.5f; // the forward blend while not running

    static constexpr const char* EnableGravityMethod = "EnableGravity";
    static constexpr float GravityDelay = 0.25f; // seconds from the fall to gravity
    static constexpr float ExplosionForce = 875.f;
    static constexpr float ExplosionRadius = 7.f;
    static constexpr float PushForce = 15.f;

    // designer data: the ragdoll's bodies and, in the same order and count, the hit boxes
    // (each bone's collider)
    std::vector<engine::Ref<engine::Rigidbody>> mRigidBody;
    std::vector<engine::Ref<engine::Collider>> HitBoxes;
    engine::Ref<engine::Animator> m_animator; // taken on this object when created

    // Set by the brain while it runs: the forward blend may pass the walk range.
    bool overrideRun = false;

    // found when created: on the parent object (the enemy's root)
    engine::Ref<kv_AIShooterAgent> AI;
    engine::Ref<kv_AIShooterHealth> AIHealth;

    // locomotion state
    float vertical = 0.f;
    float horizontal = 0.f;
    float turnSpeed = 0.f;
    float TurnLerp = 0.f;
    float movementSpeed = 0.f;
    float lastYRotation = 0.f;
    glm::vec3 localVelocity{0.f};

    kv_AIAnimation();
    void Awake() override;
    void OnUpdate() override;

    // Lets the body go: the animator stops, every hit box's body becomes physical, and it is
    // pushed (an explosion of ExplosionForce at `position` within ExplosionRadius, or
    // `direction` x PushForce); gravity follows GravityDelay later.
    void Ragdolled(bool explosion, const glm::vec3& direction, const glm::vec3& position);
    void EnableGravity();
    bool IsRagdolled() const { return ragdolled_; }

private:
    // The enemy whose frame the velocity is read in: the agent's object, else this one.
    engine::Transform* Body() const;
    bool ragdolled_ = false;
    // The body's yaw and the velocity in its frame, kept with the rotation and velocity they
    // were worked out from: a body that holds its rotation skips the trigonometry.
    bool poseKept_ = false;
    glm::quat keptRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 keptVelocity_{0.f};
    glm::vec3 keptLocalVelocity_{0.f};
    float keptYaw_ = 0.f;
    // The parameters set on every frame.
    const engine::AnimatorParameterKey verticalKey_{VerticalParam}, horizontalKey_{HorizontalParam},
        speedKey_{SpeedParam}, turnKey_{TurnParam}, groundKey_{GroundParam};
};
