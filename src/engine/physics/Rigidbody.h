#pragma once
// A simulated body. Its solid colliders (on its object and on children without a rigidbody
// of their own) form one rigid shape; its trigger colliders move with it. Each physics step
// moves its transform; moving the transform from code teleports it. A kinematic body is
// moved only by code and pushes the simulated bodies it meets.
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/physics/Collider.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    PhysicsField<float> mass{1.f};
    PhysicsField<float> drag{0.f};          // linear damping per second
    PhysicsField<float> angularDrag{0.05f}; // angular damping per second
    PhysicsField<bool> useGravity{true};
    PhysicsField<bool> isKinematic{false};
    // Off: takes part in no contacts and no trigger messages (queries still see it).
    PhysicsField<bool> detectCollisions{true};
    PhysicsField<RigidbodyConstraints> constraints{RigidbodyConstraints::None};

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const; // radians per second
    void SetAngularVelocity(const glm::vec3& w);

    // Force and Acceleration act over the next step; Impulse and VelocityChange change the
    // velocity at once. Kinematic bodies ignore forces.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // A force at a world point: it also turns the body about its centre (the transform's origin).
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `position` with a strength falling linearly to zero at `radius` (0:
    // no fall-off; beyond the radius: nothing). `upwardsModifier` lowers the point the push
    // seems to come from, which lifts the body.
    void AddExplosionForce(float explosionForce, const glm::vec3& position, float radius, float upwardsModifier = 0.f,
                           ForceMode mode = ForceMode::Force);
    // Moves the transform now; a kinematic body gets the velocity of the move at the next step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr; // set while registered
    std::unique_ptr<physics_detail::BodyState> state_;
    // kept while out of the world
    glm::vec3 velocity_{0.f};
    glm::vec3 angularVelocity_{0.f};
};

} // namespace engine
