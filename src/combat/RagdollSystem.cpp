/*
 * Start collects the child rigid bodies and holds them kinematic so that animation can pose them.
 * A hit enters through a bone's BodyPartHandler, which forwards it to Damage; that only records
 * the hit, and Update then carries out the physics, at most one state per frame. OnCollisionEnter
 * separately keeps the velocity that the last state uses.
 */
#include "combat/RagdollSystem.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collision.h"

namespace Velqo::Framework::Combat {

void RagdollSystem::Start() {
    RagdollState = eRagdollState::NONE;
    anim = GetComponent<engine::Animator>();
    bps.clear();
    for (engine::Rigidbody* rb : gameObject()->GetComponentsInChildren<engine::Rigidbody>(true)) {
        engine::GameObject* bone = rb->gameObject();
        bps.push_back({bone->transform(), rb, bone->GetComponent<engine::Collider>(), bone->GetComponent<BodyPartHandler>()});
    }
    EnableCollision(false);
    UseGravity(false);
}

void RagdollSystem::EnableCollision(bool enable) {
    for (auto& part : bps) {
        if (part.rb) part.rb->isKinematic = !enable;
        if (part.col) part.col->isTrigger = !enable;
    }
}

void RagdollSystem::UseGravity(bool enable) {
    for (auto& part : bps)
        if (part.rb) part.rb->useGravity = enable;
}

void RagdollSystem::Damage(eBodyPart part, const glm::vec3& push) {
    partHit = part;
    force = push;
    // An animator left running would keep writing poses over the simulated bones.
    if (anim) anim->SetEnabled(false);
    RagdollState = eRagdollState::HitReaction;
}

void RagdollSystem::Update() {
    switch (RagdollState) {
    case eRagdollState::HitReaction:
        // Must come before the push, since a kinematic body does not respond to forces.
        EnableCollision(true);
        for (auto& part : bps)
            if (part.rb && part.bodyPartHandle && part.bodyPartHandle->bodyPart == partHit)
                part.rb->AddForce(force, engine::ForceMode::VelocityChange);
        timer = 0.f;
        RagdollState = eRagdollState::HitRecovery;
        break;
    case eRagdollState::HitRecovery:
        timer += engine::Time::unscaledDeltaTime();
        // With frames of 0.1 s the timer reads 0.1, 0.2, 0.3, so the third recovery frame ends the
        // wait and gravity starts on the next Update.
        if (timer >= zeroGravityTime) RagdollState = eRagdollState::Ragdoll;
        break;
    case eRagdollState::Ragdoll:
        UseGravity(true);
        // An impulse is divided by mass, so lighter bones are thrown faster; with no collision
        // recorded, hitVelocity is zero and adds nothing.
        for (auto& part : bps)
            if (part.rb) part.rb->AddForce(-hitVelocity, engine::ForceMode::Impulse);
        // Leaves the bodies physical and the animator off; NONE only keeps the impulse from being
        // applied again.
        RagdollState = eRagdollState::NONE;
        break;
    case eRagdollState::NONE: break;
    }
}

void RagdollSystem::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.contacts.empty() || !collision.contacts[0].otherCollider) return;
    engine::Transform* parent = transform()->parent();
    if (parent && collision.contacts[0].otherCollider->gameObject() == parent->gameObject()) return;
    hitVelocity = collision.relativeVelocity;
}

void BodyPartHandler::Start() { rgSystem = gameObject()->GetComponentInParent<RagdollSystem>(); }

void BodyPartHandler::GetDamage(const glm::vec3& push) {
    // Covers a hit that arrives before Start has found the system.
    if (!rgSystem) rgSystem = gameObject()->GetComponentInParent<RagdollSystem>();
    if (rgSystem) rgSystem->Damage(bodyPart, push);
}

} // namespace Velqo::Framework::Combat
