#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {
enum SlideMode { kSide, kUp, kDown };
constexpr int kMaxSlides = 4;
// A contact normal pointing down more than this is a ceiling (about one degree).
constexpr float kCeilingY = 0.0175f;
// How far past an edge contact the face under it is looked for.
constexpr float kEdgeProbe = 0.02f;
} // namespace

struct CharacterController::Attempt {
    glm::vec3 position{0.f};
    CollisionFlags flags = CollisionFlags::None;
    bool landed = false;  // the last downward pass stopped on walkable ground
    float landingY = 0.f; // height of that ground contact
    bool beaten = false;  // given up: it cannot beat the rival
};

// The attempt a climb must beat: how far along `dir` it got from `from`.
struct CharacterController::Rival {
    glm::vec3 from{0.f};
    glm::vec3 dir{0.f}; // horizontal
    float along = 0.f;
    // A climb at `position` gets no further than the rival (the comparison Move makes).
    bool Holds(const glm::vec3& position) const { return !(glm::dot(position - from, dir) > along + 1e-4f); }
};

Collider::Geometry CharacterController::geometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    g.direction = 1;
    g.upright = true;
    return g;
}

CollisionFlags CharacterController::Slide(PhysicsWorld& world, glm::vec3& position, const glm::vec3& motion, int mode,
                                          float capsuleRadius, float halfSegment, float* landedAt,
                                          bool exactLanding) const {
    CollisionFlags flags = CollisionFlags::None;
    const float total = glm::length(motion);
    if (total < 1e-7f) return flags;
    const glm::vec3 firstDir = motion / total;
    const float cosLimit = std::cos(glm::radians(std::clamp(slopeLimit, 0.f, 90.f)));
    const float minMove = std::max(minMoveDistance, 1e-6f);
    glm::vec3 remaining = motion;
    for (int i = 0; i < kMaxSlides; ++i) {
        if (glm::length(remaining) < minMove) break;
        PhysicsWorld::SweepHit hit;
        if (!world.SweepCharacter(*this, capsuleRadius, halfSegment, position, position + remaining, hit,
                                  mode != kDown || exactLanding)) {
            position += remaining;
            break;
        }
        position += remaining * hit.fraction;
        const glm::vec3 n = hit.normal;
        bool walkable = n.y >= cosLimit - 1e-4f && n.y > kCeilingY;
        if (!walkable && mode == kDown && n.y > kCeilingY) {
            // Resting on an edge tilts the contact normal; what counts is the face beyond it.
            const glm::vec3 contact = position - glm::vec3(0.f, halfSegment, 0.f) - n * capsuleRadius;
            const glm::vec3 onto = -glm::normalize(glm::vec3(n.x, 0.f, n.z));
            const glm::vec3 probe = contact + onto * kEdgeProbe + glm::vec3(0.f, kEdgeProbe, 0.f);
            glm::vec3 face;
            walkable = world.RaycastCharacter(*this, probe, probe - glm::vec3(0.f, 2.f * kEdgeProbe, 0.f), face) &&
                       face.y >= cosLimit - 1e-4f;
        }
        if (walkable)
            flags |= CollisionFlags::Below;
        else if (n.y < -kCeilingY)
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
        if (mode == kDown && walkable) {
            if (landedAt) *landedAt = (position - glm::vec3(0.f, halfSegment, 0.f) - n * capsuleRadius).y;
            break;
        }
        // Too steep to walk: a wall, whatever its tilt, so sideways motion cannot climb it.
        glm::vec3 plane = n;
        if (mode == kSide && !walkable) {
            const glm::vec3 flat(n.x, 0.f, n.z);
            if (glm::length(flat) > 1e-4f) plane = glm::normalize(flat);
        }
        glm::vec3 rest = remaining * (1.f - hit.fraction);
        rest -= plane * glm::dot(rest, plane);
        if (glm::dot(rest, firstDir) <= 1e-6f) break; // never slide backwards
        remaining = rest;
    }
    return flags;
}

CharacterController::Attempt CharacterController::Run(PhysicsWorld& world, const glm::vec3& from,
                                                      const glm::vec3& motion, bool climb, float capsuleRadius,
                                                      float halfSegment, const Rival* rival) const {
    Attempt a;
    a.position = from;
    float lifted = 0.f;
    if (climb) {
        PhysicsWorld::SweepHit hit;
        const glm::vec3 up(0.f, stepOffset, 0.f);
        lifted = world.SweepCharacter(*this, capsuleRadius, halfSegment, a.position, a.position + up, hit)
                     ? stepOffset * hit.fraction
                     : stepOffset;
        a.position.y += lifted;
    }
    a.flags |= Slide(world, a.position, glm::vec3(motion.x, 0.f, motion.z), kSide, capsuleRadius, halfSegment, nullptr,
                     true);
    if (motion.y > 0.f)
        a.flags |= Slide(world, a.position, glm::vec3(0.f, motion.y, 0.f), kUp, capsuleRadius, halfSegment, nullptr,
                         true);
    const float down = lifted + std::max(0.f, -motion.y);
    // A drop that ends on flat ground moves only the height, which the comparison ignores, so
    // an attempt already no further along than its rival stays so.
    if (rival && rival->Holds(a.position) &&
        (!(down > 0.f) || world.CharacterDropLandsFlat(*this, capsuleRadius, halfSegment, a.position,
                                                       a.position + glm::vec3(0.f, -down, 0.f)))) {
        a.beaten = true;
        return a;
    }
    if (down > 0.f) {
        a.landingY = -std::numeric_limits<float>::infinity();
        // Only a climb's landing height is read.
        a.flags |= Slide(world, a.position, glm::vec3(0.f, -down, 0.f), kDown, capsuleRadius, halfSegment, &a.landingY,
                         climb);
        a.landed = std::isfinite(a.landingY);
    }
    return a;
}

CollisionFlags CharacterController::Move(const glm::vec3& motion) {
    if (!physicsWorld()) {
        Debug::LogError("CharacterController.Move called on inactive controller");
        return CollisionFlags::None;
    }
    PhysicsWorld& world = *physicsWorld();
    world.Sync();
    const WorldShape shape = CurrentShape(*this);
    // Sweeps use the capsule grown by the skin, so the real capsule keeps that gap.
    const float r = shape.radius + std::max(skinWidth, 0.f);
    const float half = shape.halfSegment;
    const glm::vec3 start = shape.origin;
    // Every query of this move stays this close to the start (a push-out aside).
    const float reach = glm::length(glm::vec3(motion.x, 0.f, motion.z)) + std::abs(motion.y) +
                        std::max(stepOffset, 0.f) + 1e-3f;
    struct Scope {
        PhysicsWorld& world;
        ~Scope() { world.EndCharacterMove(); }
    } scope{world};
    world.BeginCharacterMove(*this, r, half, start, reach);
    glm::vec3 from = start;
    if (enableOverlapRecovery) from += world.CharacterPushOut(*this, r, half, from);

    Attempt result = Run(world, from, motion, false, r, half);
    // Blocked sideways while on the ground: try again lifted by the step height, and keep
    // that only when it lands on walkable ground further along, at most a step above the feet.
    const glm::vec3 flat(motion.x, 0.f, motion.z);
    const float flatLen = glm::length(flat);
    if (HasFlag(result.flags, CollisionFlags::Sides) && isGrounded_ && stepOffset > 0.f && motion.y <= 0.f &&
        flatLen > 1e-6f) {
        const glm::vec3 dir = flat / flatLen;
        const Rival rival{from, dir, glm::dot(result.position - from, dir)};
        const Attempt climbed = Run(world, from, motion, true, r, half, &rival);
        const float feet = from.y - half - r;
        if (!climbed.beaten && climbed.landed && climbed.landingY <= feet + stepOffset + 1e-3f &&
            !rival.Holds(climbed.position))
            result = climbed;
    }

    world.EndCharacterMove(); // the world changes from here on
    const glm::vec3 moved = result.position - start;
    transform()->SetPosition(transform()->position() + moved);
    world.CharacterMoved(*this);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0.f ? moved / dt : glm::vec3(0.f);
    collisionFlags_ = result.flags;
    isGrounded_ = HasFlag(result.flags, CollisionFlags::Below);
    return collisionFlags_;
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
    const float dt = Time::deltaTime();
    if (isGrounded_) simpleFallSpeed_ = 0.f;
    simpleFallSpeed_ += Physics::gravity().y * dt;
    Move(glm::vec3(speed.x, simpleFallSpeed_, speed.z) * dt);
    return isGrounded_;
}

} // namespace engine
