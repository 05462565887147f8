// Static physics colliders as walkable geometry: what the player stands on and bumps into is
// what agents walk on and around. Left out: triggers, colliders that move with a rigidbody,
// and whatever sits on a navigation agent or a character controller (as a navigation surface
// leaves agents out: every agent, and the player, would stand in a hole of its own).
#include "engine/navigation/ColliderSources.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace engine {

void CollectStaticColliders(NavMeshSourceGeometry& geometry) {
    for (Collider* collider : FindObjectsOfType<Collider>()) {
        if (!collider->enabled() || collider->isTrigger || collider->attachedRigidbody() ||
            dynamic_cast<const CharacterController*>(collider))
            continue;
        const GameObject* object = collider->gameObject();
        if (object->GetComponentInParent<NavMeshAgent>() || object->GetComponentInParent<CharacterController>() ||
            !NavMesh::Includes(object))
            continue;
        const int area = NavMesh::AreaOf(object);
        const bool walkable = area != kNavNotWalkableArea;
        const Transform& t = *collider->transform();
        const Collider::Geometry g = collider->geometry();
        switch (g.kind) {
        case Collider::Geometry::Kind::Box:
            AddLocalBox(geometry, t, g.center, g.size, walkable, area);
            break;
        case Collider::Geometry::Kind::Sphere:  // round shapes enter as their boxes
            AddLocalBox(geometry, t, g.center, glm::vec3(2.0f * g.radius), walkable, area);
            break;
        case Collider::Geometry::Kind::Capsule: {
            glm::vec3 size(2.0f * g.radius);
            size[std::clamp(g.direction, 0, 2)] = std::max(g.height, 2.0f * g.radius);
            AddLocalBox(geometry, t, g.center, size, walkable, area);
            break;
        }
        case Collider::Geometry::Kind::Mesh:
            if (g.mesh)
                geometry.AddMesh(g.mesh->vertices(), g.mesh->triangles(), LocalToWorldMatrix(t), walkable, area);
            break;
        }
    }
}

void RegisterColliderSources() {
    static const int token = NavigationSystem::AddGeometryCollector(CollectStaticColliders);
    (void)token;
}

} // namespace engine
