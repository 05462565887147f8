#pragma once
// What a collision message tells its receiver about the other side of the contact. Pointers
// are valid during the message (destruction is deferred to the end of the frame).
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // from the other collider towards this one
    float separation = 0.f; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // its rigidbody, when attached to one
    GameObject* gameObject = nullptr; // its object
    Transform* transform = nullptr;   // its rigidbody's transform, else its own
    // This side's velocity minus the other's, as they were before the step that made contact.
    glm::vec3 relativeVelocity{0.f};
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

} // namespace engine
