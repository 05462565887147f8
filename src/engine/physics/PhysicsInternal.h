#pragma once
// Shared by the physics sources only: conversions, world poses, the scaled shapes colliders
// are built from, and the Bullet state behind colliders and rigidbodies.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

struct Pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 scale{1.f};
};
// World pose from the transform's cached accessors.
Pose WorldPose(const Transform* t);
bool SamePlace(const glm::vec3& p1, const glm::quat& q1, const glm::vec3& p2, const glm::quat& q2);

// A collider's shape in world units: placed at `origin` with `rotation`, sizes scaled.
struct WorldShape {
    Collider::Geometry::Kind kind = Collider::Geometry::Kind::Box;
    glm::vec3 origin{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 halfExtents{0.5f}; // box
    float radius = 0.f;          // sphere, capsule
    float halfSegment = 0.f;     // capsule: half the distance between its end spheres
    int axis = 1;                // capsule
    glm::vec3 scale{1.f};        // mesh (baked into its vertices)
    const MeshCollider* mesh = nullptr;
    std::uint64_t meshVersion = 0;

    // Same size and kind (placement aside).
    bool SameSize(const WorldShape& o) const;
};
WorldShape MakeWorldShape(const Collider::Geometry& g, const Pose& pose);
WorldShape CurrentShape(const Collider& c);
glm::vec3 CapsuleAxis(const WorldShape& s);

// Nearest point of a shape to `p` (p itself inside convex shapes). Meshes use `bvh` when
// given (built for the same scale), else every triangle; `maxDistance` bounds the search.
glm::vec3 ClosestPoint(const WorldShape& s, const btBvhTriangleMeshShape* bvh, const glm::vec3& p, float maxDistance);
Bounds ShapeBounds(const WorldShape& s);

// What kind of thing a Bullet collision object stands for (its user index).
enum ObjectKind : int { kStandaloneObject = 1, kBodyObject = 2 };

// The components of a collider's object and of its body's object that handle one kind of
// message, listed by the world at a structure version; `busy` while they are being called.
struct ReceiverList {
    bool listed = false;
    bool busy = false;
    std::uint64_t version = 0;
    GameObject* own = nullptr;
    GameObject* body = nullptr;
    std::array<std::vector<Ref<Component>>, 2> lists; // own's, body's
};
struct ReceiverLists {
    ReceiverList trigger, collision;
};

struct ColliderState {
    WorldShape built;                        // what the shape and object were made from
    std::unique_ptr<btCollisionShape> shape; // user pointer: the Collider
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::vector<float> meshVertices; // scaled, three per vertex
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object; // when not part of a rigidbody's shape
    Rigidbody* body = nullptr;                 // attached rigidbody
    int childIndex = -1;                       // in the body's compound shape
    bool trigger = false;
    int layer = 0;
    bool isCharacter = false;
    int moverSlot = -1; // a character's record of its last move in the world, once it moved
    // A component of its object or of its body's object handles trigger messages; a
    // trigger pair where neither side does is never formed, since nobody would hear of it.
    bool hearsTriggers = true;
    std::unique_ptr<ReceiverLists> receivers; // made when it is first sent a message
};

struct BodyState {
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children; // solid colliders, compound order
    bool inWorld = false;
    glm::vec3 writtenPosition{0.f}; // pose the transform had after the last sync or step
    glm::quat writtenRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 preStepVelocity{0.f};
    // fields as last applied
    float mass = -1.f;
    float drag = -1.f;
    float angularDrag = -1.f;
    bool useGravity = true;
    bool kinematic = false;
    bool detectCollisions = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool structureDirty = true;

    // A kinematic body's velocities as Bullet last derived them, from the pose it had (its
    // interpolation pose), the pose it has and the step: the same three give them again.
    struct KinematicVelocity {
        bool known = false;
        btTransform from, to;
        btScalar step = 0;
        btVector3 linear, angular;
    };
    KinematicVelocity kinematicVelocity;
};

// The broadphase's own box query, btDbvtBroadphase::aabbTest: the proxies whose volume meets
// [lo, hi], its dynamic set first and then its fixed one, each walked depth first taking a
// node's second child before its first. `visit` is called directly and `stack` is reused.
template <class F>
void VisitBroadphaseBox(const btDbvtBroadphase& bp, const btVector3& lo, const btVector3& hi,
                        std::vector<const btDbvtNode*>& stack, F&& visit) {
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    for (const btDbvt& set : bp.m_sets) {
        const btDbvtNode* root = set.m_root;
        if (!root || !Intersect(root->volume, box)) continue;
        stack.clear();
        stack.push_back(root);
        // Nodes are stacked only once they meet the box: those that do not would add nothing.
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            if (n->isinternal()) {
                if (Intersect(n->childs[0]->volume, box)) stack.push_back(n->childs[0]);
                if (Intersect(n->childs[1]->volume, box)) stack.push_back(n->childs[1]);
            } else {
                visit(static_cast<btBroadphaseProxy*>(n->data));
            }
        }
    }
}

} // namespace engine::physics_detail
