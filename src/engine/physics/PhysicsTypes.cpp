/*
 * Describes the physics components to the component registry, so that their fields can be set by
 * name. Collider is registered with isTrigger, and the concrete shapes and the character
 * controller name it as their base and add their own fields. Most values are bound straight to
 * members, while mesh data goes through setter calls. Nothing here touches the physics world: it
 * compares trigger flags, shapes and body fields with what it last applied when it syncs.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    auto& registry = ComponentRegistry::Get();
    registry.Register<Collider>("Collider").Field("isTrigger", &Collider::isTrigger);
    registry.Register<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
    registry.Register<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    // MakeWorldShape reads a direction as an axis index, 0 to 2 for x, y and z, and clamps values
    // outside that range.
    registry.Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    // These are properties, not fields, because each one calls a setter on the collider. A box is
    // centered on the collider's own origin, as the zero vector passed to SetBox shows.
    registry.Register<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Property<std::vector<glm::vec3>>("vertices",
                                          [](MeshCollider& m, const std::vector<glm::vec3>& v) { m.SetVertices(v); })
        .Property<std::vector<int>>("triangles", [](MeshCollider& m, const std::vector<int>& t) { m.SetTriangles(t); })
        .Property<glm::vec2>("plane", [](MeshCollider& m, const glm::vec2& size) { m.SetPlane(size); })
        .Property<glm::vec3>("box", [](MeshCollider& m, const glm::vec3& size) { m.SetBox(glm::vec3(0.f), size); });
    // The controller is itself a collider: the world recognizes it by its type on registration and
    // treats it as kinematic, so it needs no Rigidbody.
    registry.Register<CharacterController>("CharacterController")
        .Base<Collider>()
        .Field("height", &CharacterController::height)
        .Field("radius", &CharacterController::radius)
        .Field("center", &CharacterController::center)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("minMoveDistance", &CharacterController::minMoveDistance)
        .Field("enableOverlapRecovery", &CharacterController::enableOverlapRecovery);
    // The strings are the names accepted in data, so renaming one breaks data that uses it.
    // ApplyFields tests the flags axis by axis, turning each frozen axis into a zero movement
    // factor.
    registry.RegisterEnum<RigidbodyConstraints>({{"None", RigidbodyConstraints::None},
                                                 {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                                 {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                                 {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                                 {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                                 {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                                 {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                                 {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                                 {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                                 {"FreezeAll", RigidbodyConstraints::FreezeAll}});
    // Has no Collider base, as a body takes its shape from the colliders attached to it.
    // ApplyFields in the world compares these members with the values last applied, so a new field
    // needs handling there before it affects Bullet.
    registry.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("detectCollisions", &Rigidbody::detectCollisions)
        .Field("constraints", &Rigidbody::constraints);
}

} // namespace engine
