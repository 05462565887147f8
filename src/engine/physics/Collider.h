#pragma once
// Colliders: the shapes the physics world knows. A collider is in the world while it is
// enabled on an active object. It belongs to the nearest enabled Rigidbody among its object
// and parents; without one it is static, though it follows its transform when moved. Sizes
// are scaled by the transform's lossy scale. Public fields may be changed at any time; the
// world picks the changes up before the next query or step.
//
// Trigger and collision messages go to every component of the collider's object and, when
// different, of its rigidbody's object, once per pair and step (disabled components too). A
// pair needs a rigidbody or character controller on one side; two solid colliders also need a
// non-kinematic rigidbody. Colliders of one object or one rigidbody never pair.
// Disabling or destroying a collider sends no exit message; enabling it again around (or
// inside) another collider sends enter again.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Watched.h"

namespace engine {

// A collider or rigidbody field: the world picks its changes up before the next query or step.
template <class T>
using PhysicsField = Watched<T, PhysicsFieldNotice>;

class PhysicsWorld;
class Rigidbody;
class MeshCollider;
namespace physics_detail {
struct ColliderState;
}

// Axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.f};
    glm::vec3 extents{0.f}; // half the size

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.f; }
    bool Contains(const glm::vec3& p) const;
    bool Intersects(const Bounds& other) const;
};

class Collider : public Component {
public:
    ~Collider() override;

    PhysicsField<bool> isTrigger{false};

    // The rigidbody this collider moves with, or null when static.
    Rigidbody* attachedRigidbody() const;
    // World bounds of the shape.
    Bounds bounds() const;
    // Nearest point of the shape to `position`; `position` itself when inside (meshes: the
    // nearest point of their surface).
    glm::vec3 ClosestPoint(const glm::vec3& position) const;

    void OnEnable() override;
    void OnDisable() override;

    // The shape before scaling, in the object's local frame.
    struct Geometry {
        enum class Kind { Box, Sphere, Capsule, Mesh };
        Kind kind = Kind::Box;
        glm::vec3 center{0.f};
        glm::vec3 size{1.f};  // box
        float radius = 0.5f;  // sphere, capsule
        float height = 2.f;   // capsule, tip to tip
        int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
        bool upright = false; // keeps the world's up axis whatever the rotation (character controller)
        const MeshCollider* mesh = nullptr;
    };
    virtual Geometry geometry() const = 0;

protected:
    Collider();
    // The world this collider is registered with, or null while disabled.
    PhysicsWorld* physicsWorld() const { return world_; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr; // set while registered
    std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider final : public Collider {
public:
    PhysicsField<glm::vec3> center{glm::vec3(0.f)};
    PhysicsField<glm::vec3> size{glm::vec3(1.f)};
    Geometry geometry() const override;
};

class SphereCollider final : public Collider {
public:
    PhysicsField<glm::vec3> center{glm::vec3(0.f)};
    PhysicsField<float> radius{0.5f};
    Geometry geometry() const override;
};

class CapsuleCollider final : public Collider {
public:
    PhysicsField<glm::vec3> center{glm::vec3(0.f)};
    PhysicsField<float> radius{0.5f};
    PhysicsField<float> height{2.f};
    PhysicsField<int> direction{1}; // 0 x, 1 y, 2 z
    Geometry geometry() const override;
};

// A static triangle mesh (level geometry). Both faces of a triangle are solid. It stays
// static even under a rigidbody (a triangle mesh is never simulated).
class MeshCollider final : public Collider {
public:
    const std::vector<glm::vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; } // three indices each
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    void SetVertices(std::vector<glm::vec3> vertices);
    void SetTriangles(std::vector<int> triangles);
    // A horizontal rectangle of size (x, z) centred on the object (a ground plane).
    void SetPlane(const glm::vec2& size);
    // The six faces of a box.
    void SetBox(const glm::vec3& center, const glm::vec3& size);
    // Bumped on every change, so the world knows when to rebuild.
    std::uint64_t version() const { return version_; }

    Geometry geometry() const override;

private:
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    std::uint64_t version_ = 1;
};

} // namespace engine
