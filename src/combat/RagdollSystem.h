#pragma once
// Turns an animated body into a ragdoll: the struck part is pushed first while the body
// floats without gravity for a quarter of a second of real time (so slow motion does not
// stretch it), then the whole body falls, bounced back from what it last collided with.
// Sits on the body's model object (the one with the animator); the bones with rigid bodies
// are its children, each with a BodyPartHandler naming its part.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Velqo::Framework::Combat {

class BodyPartHandler;

class RagdollSystem : public engine::Component {
public:
    enum class eBodyPart {
        Head = 0, MiddleSpine = 1, Hips = 2, LeftForearm = 3, LeftElbow = 4, LeftKnee = 5, LeftLeg = 6,
        RightForearm = 7, RightElbow = 8, RightKnee = 9, RightLeg = 10, NONE = 11,
    };
    enum class eRagdollState { HitReaction = 0, HitRecovery = 1, Ragdoll = 2, NONE = 3 };
    struct BodyPart {
        engine::Ref<engine::Transform> trans;
        engine::Ref<engine::Rigidbody> rb;
        engine::Ref<engine::Collider> col;
        engine::Ref<BodyPartHandler> bodyPartHandle;
    };

    static constexpr float zeroGravityTime = 0.25f; // seconds of real time

    std::vector<BodyPart> bps;
    engine::Ref<engine::Animator> anim;
    glm::vec3 hitVelocity{0.f}; // relative velocity of the last collision with something other than the parent
    glm::vec3 force{0.f};
    eBodyPart partHit = eBodyPart::NONE;
    float timer = 0.f;
    eRagdollState RagdollState = eRagdollState::NONE;

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Restarts the sequence when it runs already.
    void Damage(eBodyPart partHit, const glm::vec3& force);
    // Physical (true) or kinematic with trigger colliders (false).
    void EnableCollision(bool enable);
    void UseGravity(bool enable);
};

// One bone of a ragdoll.
class BodyPartHandler : public engine::Component {
public:
    RagdollSystem::eBodyPart bodyPart = RagdollSystem::eBodyPart::NONE;
    engine::Ref<RagdollSystem> rgSystem; // among the parents, found at start

    void Start() override;
    void GetDamage(const glm::vec3& force);
};

} // namespace Velqo::Framework::Combat
