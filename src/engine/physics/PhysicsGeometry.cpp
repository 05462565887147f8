// World poses, scaled shapes, nearest points and bounds of the collider shapes.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "engine/GameObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_detail {

// Normalizing matters because the shape code turns offsets by this rotation and inverts it; a
// quaternion that drifted from unit length would distort them.
Pose WorldPose(const Transform* t) { return Pose{t->position(), glm::normalize(t->rotation()), t->lossyScale()}; }

// Decides whether a pose counts as moved: the sync code skips updates when it returns true. The
// position limit is a squared length, so 1e-12 means 1e-6 units, and each quaternion component may
// differ by 1e-6 once the signs agree.
bool SamePlace(const glm::vec3& p1, const glm::quat& q1, const glm::vec3& p2, const glm::quat& q2) {
    const glm::vec3 d = p1 - p2;
    if (glm::dot(d, d) > 1e-12f) return false;
    // q and -q are the same rotation
    const float sign = glm::dot(q1, q2) < 0.f ? -1.f : 1.f;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(q1[i] - sign * q2[i]) > 1e-6f) return false;
    return true;
}

// Compares exactly, since any difference means the Bullet shape must be rebuilt. Fields a kind
// does not use stay at their defaults in MakeWorldShape, so they compare equal; meshVersion tells
// apart two states of the same mesh pointer.
bool WorldShape::SameSize(const WorldShape& o) const {
    return kind == o.kind && halfExtents == o.halfExtents && radius == o.radius && halfSegment == o.halfSegment &&
           axis == o.axis && scale == o.scale && mesh == o.mesh && meshVersion == o.meshVersion;
}

WorldShape MakeWorldShape(const Collider::Geometry& g, const Pose& pose) {
    using Kind = Collider::Geometry::Kind;
    WorldShape s;
    s.kind = g.kind;
    const glm::vec3 scale = glm::abs(pose.scale);
    // The offset uses the signed scale while box, sphere and capsule sizes use its absolute value:
    // center (1,0,0) under scale (-2,1,1) moves to (-2,0,0) before rotation. An upright shape
    // still has its offset turned with the object.
    s.origin = pose.position + pose.rotation * (g.center * pose.scale);
    s.rotation = g.upright ? glm::quat(1.f, 0.f, 0.f, 0.f) : pose.rotation;
    switch (g.kind) {
    case Kind::Box:
        s.halfExtents = glm::abs(g.size * scale) * 0.5f;
        break;
    case Kind::Sphere:
        // A sphere must stay round, so the largest axis wins: radius 0.5 under scale (1,3,2)
        // becomes 1.5.
        s.radius = std::fabs(g.radius) * std::max({scale.x, scale.y, scale.z});
        break;
    case Kind::Capsule: {
        const int axis = g.upright ? 1 : std::clamp(g.direction, 0, 2);
        const float along = scale[axis];
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        s.axis = axis;
        s.radius = std::fabs(g.radius) * across;
        // The height includes both end caps, so the radius is taken off: height 2 and radius 0.5
        // at scale 1 leave 0.5. A capsule shorter than its caps clamps to 0 and becomes a sphere.
        s.halfSegment = std::max(0.f, std::fabs(g.height) * along * 0.5f - s.radius);
        break;
    }
    case Kind::Mesh:
        // The sign is kept here, so a negative scale mirrors the vertices.
        s.scale = pose.scale;
        s.mesh = g.mesh;
        s.meshVersion = g.mesh ? g.mesh->version() : 0;
        break;
    }
    return s;
}

WorldShape CurrentShape(const Collider& c) { return MakeWorldShape(c.geometry(), WorldPose(c.transform())); }

glm::vec3 CapsuleAxis(const WorldShape& s) {
    glm::vec3 a(0.f);
    a[s.axis] = 1.f;
    return s.rotation * a;
}

namespace {

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.f && d2 <= 0.f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Nearest to edge ab, at a fraction found from the two projections. With a=(0,0,0), b=(2,0,0),
    // c=(0,2,0) and p=(0.5,-1,0), d1 is 1 and d3 is -3, so the fraction is 0.25 and the point
    // (0.5,0,0).
    if (vc <= 0.f && d1 >= 0.f && d3 <= 0.f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.f && d2 >= 0.f && d6 <= 0.f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.f && (d4 - d3) >= 0.f && (d5 - d6) >= 0.f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Reached only after the vertex and edge regions were turned down, so the point lies within
    // the face and the three weights are scaled to sum to one.
    const float denom = 1.f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Keeps the nearest point over the triangles fed to it, by Bullet's traversal or by direct calls
// to Consider. Set p first, in the same frame as the triangles; an infinite bestSq afterwards
// means none was considered.
struct NearestTriangle : btTriangleCallback {
    glm::vec3 p{0.f};
    glm::vec3 best{0.f};
    float bestSq = std::numeric_limits<float>::infinity();
    void Consider(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::vec3 q = ClosestOnTriangle(p, a, b, c);
        const glm::vec3 d = q - p;
        const float sq = glm::dot(d, d);
        if (sq < bestSq) {
            bestSq = sq;
            best = q;
        }
    }
    void processTriangle(btVector3* t, int, int) override { Consider(ToGlm(t[0]), ToGlm(t[1]), ToGlm(t[2])); }
};

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A capsule shrunk to a sphere has equal ends; returning one avoids dividing by zero.
    if (len2 < 1e-12f) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
}

glm::vec3 OntoSphere(const glm::vec3& p, const glm::vec3& c, float r) {
    const glm::vec3 d = p - c;
    const float len = glm::length(d);
    if (len <= r) return p;
    return c + d * (r / len);
}

} // namespace

glm::vec3 ClosestPoint(const WorldShape& s, const btBvhTriangleMeshShape* bvh, const glm::vec3& p, float maxDistance) {
    using Kind = Collider::Geometry::Kind;
    switch (s.kind) {
    case Kind::Sphere:
        return OntoSphere(p, s.origin, s.radius);
    case Kind::Capsule: {
        const glm::vec3 a = CapsuleAxis(s) * s.halfSegment;
        return OntoSphere(p, ClosestOnSegment(p, s.origin - a, s.origin + a), s.radius);
    }
    case Kind::Box: {
        const glm::vec3 local = glm::inverse(s.rotation) * (p - s.origin);
        const glm::vec3 clamped = glm::clamp(local, -s.halfExtents, s.halfExtents);
        // Returns p itself instead of turning it back to world space, so a point inside has a
        // distance of exactly zero with no rounding.
        if (clamped == local) return p;
        return s.origin + s.rotation * clamped;
    }
    case Kind::Mesh: {
        NearestTriangle nearest;
        // Only rotation and position are undone: the scale is already in the vertices, so
        // distances here are world distances.
        nearest.p = glm::inverse(s.rotation) * (p - s.origin);
        if (bvh) {
            btVector3 lo, hi;
            // The search region is a cube, whose corners lie further off than maxDistance, so the
            // result can too. Callers that need the exact radius compare the distance again, as
            // Within does.
            if (std::isfinite(maxDistance)) {
                lo = ToBt(nearest.p - glm::vec3(maxDistance));
                hi = ToBt(nearest.p + glm::vec3(maxDistance));
            } else {
                bvh->getAabb(btTransform::getIdentity(), lo, hi);
            }
            bvh->processAllTriangles(&nearest, lo, hi);
        } else if (s.mesh) {
            const auto& v = s.mesh->vertices();
            const auto& t = s.mesh->triangles();
            const int n = static_cast<int>(v.size());
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                // Skips the same out-of-range triples as BuildMesh, so both paths see the same
                // triangles.
                if (t[i] < 0 || t[i] >= n || t[i + 1] < 0 || t[i + 1] >= n || t[i + 2] < 0 || t[i + 2] >= n) continue;
                nearest.Consider(v[t[i]] * s.scale, v[t[i + 1]] * s.scale, v[t[i + 2]] * s.scale);
            }
        }
        // No triangle within reach: report a point beyond it.
        if (!std::isfinite(nearest.bestSq))
            return p + glm::vec3(std::isfinite(maxDistance) ? maxDistance * 2.f + 1.f : 1e9f);
        return s.origin + s.rotation * nearest.best;
    }
    }
    return p;
}

Bounds ShapeBounds(const WorldShape& s) {
    using Kind = Collider::Geometry::Kind;
    Bounds b;
    b.center = s.origin;
    switch (s.kind) {
    case Kind::Sphere:
        b.extents = glm::vec3(s.radius);
        break;
    case Kind::Capsule:
        // The segment's reach along each world axis plus the radius: an upright capsule with
        // halfSegment 0.5 and radius 0.5 gets extents (0.5, 1, 0.5).
        b.extents = glm::abs(CapsuleAxis(s)) * s.halfSegment + glm::vec3(s.radius);
        break;
    case Kind::Box: {
        // glm matrices are indexed by column first, so r[i][row] is how far box axis i reaches
        // along world axis row. Summing absolute values gives the tight box: a unit half-extent
        // cube turned 45 degrees about y reaches about 1.414 in x.
        const glm::mat3 r = glm::mat3_cast(s.rotation);
        for (int row = 0; row < 3; ++row)
            b.extents[row] = std::fabs(r[0][row]) * s.halfExtents.x + std::fabs(r[1][row]) * s.halfExtents.y +
                             std::fabs(r[2][row]) * s.halfExtents.z;
        break;
    }
    case Kind::Mesh: {
        // Without vertices the infinite limits below would give a NaN center, so the bounds stay
        // at the origin with their default extents.
        if (!s.mesh || s.mesh->vertices().empty()) break;
        glm::vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
        for (const glm::vec3& v : s.mesh->vertices()) {
            const glm::vec3 w = s.origin + s.rotation * (v * s.scale);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        b.center = (lo + hi) * 0.5f;
        b.extents = (hi - lo) * 0.5f;
        break;
    }
    }
    return b;
}

} // namespace engine::physics_detail
