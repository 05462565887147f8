#pragma once
// The physics system of the engine: one Bullet world, the colliders and rigidbodies in it,
// the settings behind the Physics statics, the queries, and the trigger and collision
// messages. Each physics step it syncs moved transforms into the world, steps it once by
// the fixed step, writes the simulated bodies back to their transforms and sends the
// messages. Single-threaded and deterministic for a given sequence of calls.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

class CharacterController;
class Collider;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void OnPhysicsStep(float dt) override;

    // settings
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

    // Brings the world up to date with the components and their transforms.
    void Sync();

    // queries (the Physics statics forward here)
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    bool RaycastMeetsFirst(const glm::vec3& origin, const glm::vec3& direction, const Transform* target,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit* hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);

    // character moves: an upright capsule (centre positions) against the solid colliders the
    // character may touch; only hits that the motion runs into count.
    struct SweepHit {
        float fraction = 1.f;
        glm::vec3 point{0.f};
        glm::vec3 normal{0.f}; // towards the character
        Collider* collider = nullptr;
    };
    // With `exactNormal` false the caller reads no more of a hit at the start than that it is
    // one and whether its normal is walkable: a downward sweep resting on the flat top of an
    // unrotated box then finds its hit there without Bullet's test, with the face's normal
    // (Bullet's differs from it by rounding only).
    bool SweepCharacter(const CharacterController& mover, float radius, float halfSegment, const glm::vec3& from,
                        const glm::vec3& to, SweepHit& hit, bool exactNormal = true);
    // A straight-down sweep from `from` to `to` (the same x and z) provably stops, if it meets
    // anything, on the flat top of an unrotated box, so with a normal any slope limit walks on.
    // False when only the sweep itself can tell.
    bool CharacterDropLandsFlat(const CharacterController& mover, float radius, float halfSegment,
                                const glm::vec3& from, const glm::vec3& to);
    // Normal of the first solid face the character may stand on along the segment, if any.
    bool RaycastCharacter(const CharacterController& mover, const glm::vec3& from, const glm::vec3& to,
                          glm::vec3& normal);
    // Smallest push that takes the capsule out of the static and kinematic geometry it
    // overlaps (approximately, a few passes), or zero.
    glm::vec3 CharacterPushOut(const CharacterController& mover, float radius, float halfSegment, const glm::vec3& at);
    // The character queries of `mover` until EndCharacterMove stay within `reach` of the capsule
    // at `at`: what they may meet there is gathered once (nothing may move meanwhile). Queries
    // reaching further look at the whole world as without it.
    void BeginCharacterMove(const CharacterController& mover, float radius, float halfSegment, const glm::vec3& at,
                            float reach);
    void EndCharacterMove();
    // Moves the controller's own collision object to where its transform now is.
    void CharacterMoved(CharacterController& mover);

    // registration, by the components' OnEnable/OnDisable
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    // Resolves pending attachments and applies the body's fields to its simulation state.
    void PrepareBody(Rigidbody* body);
    Rigidbody* AttachedBody(const Collider* collider);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
