#pragma once
// The capsule character mover. Move(delta) sweeps an upright capsule through the world,
// sliding along what it meets, climbing steps up to stepOffset and treating slopes steeper
// than slopeLimit as walls. It keeps skinWidth of air around itself (so it stands that much
// above the ground). It is not pushed by rigidbodies; it blocks them like a kinematic body.
// Its own sweeps ignore every collider of its object and the object's children.
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"

namespace engine {

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
inline CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
inline bool HasFlag(CollisionFlags set, CollisionFlags flag) { return (set & flag) != CollisionFlags::None; }

class CharacterController final : public Collider {
public:
    PhysicsField<float> height{2.f};            // tip to tip, scaled by the transform's y scale
    PhysicsField<float> radius{0.5f};           // scaled by the larger of the x and z scales
    PhysicsField<glm::vec3> center{glm::vec3(0.f)}; // local offset of the capsule's centre
    float slopeLimit = 45.f; // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;    // shorter leftovers of a move are dropped
    bool enableOverlapRecovery = true; // push out of static geometry before moving

    // Moves by `motion` (world units) and reports what the capsule touched.
    CollisionFlags Move(const glm::vec3& motion);
    // Moves at `speed` (its y ignored) for this step's time, with gravity; true when grounded.
    bool SimpleMove(const glm::vec3& speed);

    // The last Move touched the ground.
    bool isGrounded() const { return isGrounded_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // Displacement of the last Move over the time step it ran in.
    glm::vec3 velocity() const { return velocity_; }

    Geometry geometry() const override;

private:
    struct Attempt;
    struct Rival;
    // `rival`: a climb given up as soon as it provably cannot go further along than that.
    Attempt Run(PhysicsWorld& world, const glm::vec3& from, const glm::vec3& motion, bool climb, float radius,
                float halfSegment, const Rival* rival = nullptr) const;
    // `exactLanding` false: a downward slide's landing height is not read, only whether it landed.
    CollisionFlags Slide(PhysicsWorld& world, glm::vec3& position, const glm::vec3& motion, int mode, float radius,
                         float halfSegment, float* landedAt, bool exactLanding) const;

    bool isGrounded_ = false;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.f};
    float simpleFallSpeed_ = 0.f;
};

} // namespace engine
