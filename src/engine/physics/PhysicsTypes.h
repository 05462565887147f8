#pragma once
// Registers the physics component types and their designer fields with the
// ComponentRegistry: BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// CharacterController and Rigidbody, by their field names ("isTrigger", "center", "size",
// "radius", "height", "direction", "mass", "isKinematic", "constraints" by name, ...). A
// MeshCollider takes "vertices" and "triangles", or "plane": [x, z] or "box": [x, y, z] for
// simple ground. Layer masks in any component decode from an integer or a list of layer
// names (see Physics.h). Calling again is harmless.
namespace engine {

void RegisterPhysicsTypes();

} // namespace engine
