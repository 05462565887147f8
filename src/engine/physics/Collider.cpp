/*
 * Connects colliders to the physics world and answers shape questions about them. Enabling
 * registers a collider with the engine's PhysicsWorld; disabling or destroying it unregisters it
 * through world_. Bounds and closest points come from the shape worked out at the moment of the
 * call. Concrete colliders copy their fields into a common Geometry, and mesh edits end in a
 * version bump and a change notice.
 */
#include "engine/physics/Collider.h"

#include <limits>

#include "engine/Engine.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

bool Bounds::Contains(const glm::vec3& p) const {
    const glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

// Touching boxes count as intersecting: centres 3 apart on an axis with extents 1 and 2 give 3 <=
// 3.
bool Bounds::Intersects(const Bounds& o) const {
    const glm::vec3 d = glm::abs(center - o.center), e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Collider::Collider() = default;

Collider::~Collider() {
    // Covers a collider destroyed while still registered. The derived part is already gone here,
    // so Unregister must not call geometry().
    if (world_) world_->Unregister(this);
}

void Collider::OnEnable() { Engine::Get().System<PhysicsWorld>().Register(this); }

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const { return world_ ? world_->AttachedBody(this) : nullptr; }

Bounds Collider::bounds() const { return ShapeBounds(CurrentShape(*this)); }

glm::vec3 Collider::ClosestPoint(const glm::vec3& position) const {
    const WorldShape shape = CurrentShape(*this);
    const btBvhTriangleMeshShape* bvh = nullptr;
    // The built Bullet mesh is passed on only while SameSize accepts it for the current shape;
    // otherwise bvh stays null, so a mesh built at another size is not used.
    if (state_ && state_->shape && shape.kind == Geometry::Kind::Mesh && shape.SameSize(state_->built))
        bvh = dynamic_cast<const btBvhTriangleMeshShape*>(state_->shape.get());
    return physics_detail::ClosestPoint(shape, bvh, position, std::numeric_limits<float>::infinity());
}

Collider::Geometry BoxCollider::geometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Box;
    g.center = center;
    g.size = size;
    return g;
}

Collider::Geometry SphereCollider::geometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

Collider::Geometry CapsuleCollider::geometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    g.direction = direction;
    return g;
}

Collider::Geometry MeshCollider::geometry() const {
    Geometry g;
    g.kind = Geometry::Kind::Mesh;
    g.mesh = this;
    return g;
}

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ++version_;
    // The arrays are plain vectors, not PhysicsField, so the change notice is raised by hand.
    PhysicsFieldNotice{}.Changed();
}

// Keeps the old triangles, whose indices must still fit the new vertices; use SetMesh when both
// change.
void MeshCollider::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    ++version_;
    PhysicsFieldNotice{}.Changed();
}

void MeshCollider::SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    ++version_;
    PhysicsFieldNotice{}.Changed();
}

void MeshCollider::SetPlane(const glm::vec2& size) {
    const float x = size.x * 0.5f, z = size.y * 0.5f;
    // Wound so the face normal, cross(b - a, c - a), points up.
    SetMesh({{-x, 0.f, -z}, {-x, 0.f, z}, {x, 0.f, z}, {x, 0.f, -z}}, {0, 1, 2, 0, 2, 3});
}

void MeshCollider::SetBox(const glm::vec3& center, const glm::vec3& size) {
    const glm::vec3 h = size * 0.5f;
    std::vector<glm::vec3> v;
    // For i = 5 (binary 101) the corner is center + (h.x, -h.y, h.z).
    for (int i = 0; i < 8; ++i)
        v.push_back(center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    // Corner i has +x when bit 0 is set, +y with bit 1, +z with bit 2; faces wound outwards.
    SetMesh(std::move(v), {0, 2, 3, 0, 3, 1,   // -z
                           4, 5, 7, 4, 7, 6,   // +z
                           0, 4, 6, 0, 6, 2,   // -x
                           1, 3, 7, 1, 7, 5,   // +x
                           0, 1, 5, 0, 5, 4,   // -y
                           2, 6, 7, 2, 7, 3}); // +y
}

} // namespace engine
