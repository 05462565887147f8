#pragma once
// Position, rotation and scale in a parent chain. Y is up, +Z forward, +X right
// (left-handed, angles in degrees), as the game's designer data assumes.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/Watched.h"

namespace engine {

class Transform;
class PhysicsWorld;
class Collider;
class Rigidbody;

// Tells its transform that a local value changed, so world poses below it are computed anew.
struct LocalPoseNotice {
    Transform* owner = nullptr;
    void Changed();
};
template <class T>
using LocalPose = Watched<T, LocalPoseNotice>;

// Conventions of the engine: Euler angles in degrees applied Z, then X, then Y.
glm::quat EulerToQuat(const glm::vec3& eulerDegrees);
glm::vec3 QuatToEuler(const glm::quat& q); // each angle in [0, 360)
float QuatToEulerY(const glm::quat& q); // QuatToEuler(q).y alone
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Signed angle in degrees from `from` to `to` around `axis`.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
float Angle(const glm::vec3& from, const glm::vec3& to);
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
float MoveTowards(float current, float target, float maxDelta);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);

// The world pose is cached and computed again only after a local value of this transform
// or of one of its parents changed.
class Transform final : public Component {
    // Field order serves the cache. With the component's own fields as they are, the
    // second block fills one 64-byte line when the allocation starts on a line, as
    // jemalloc's size class for a transform does: all that a read of the world position or
    // rotation and a move's mark touch.
    // Physics components registered on this transform's object (bodies below); each change
    // is followed by MirrorsChanged.
    std::vector<Collider*> physicsColliders_;

    // world pose, valid while !worldDirty_ (its scale after the line)
    mutable glm::vec3 worldPosition_{0.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable bool worldDirty_ = true;
    bool queued_ = false;
    bool mirrored_ = false; // a collider or body is registered on it
    // Set when marked moved in the current round of TakeMoved, so marks stop where they were
    // already made (a marked transform's children are marked too).
    unsigned long long movedRound_ = 0;
    std::vector<Transform*> children_;

    mutable glm::vec3 worldScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Rigidbody*> physicsBodies_;

public:
    Transform() = default;
    ~Transform() override;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // local
    LocalPose<glm::vec3> localPosition{LocalPoseNotice{this}, glm::vec3(0.f)};
    LocalPose<glm::quat> localRotation{LocalPoseNotice{this}, glm::quat(1.f, 0.f, 0.f, 0.f)};
    LocalPose<glm::vec3> localScale{LocalPoseNotice{this}, glm::vec3(1.f)};

    // world
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const glm::vec3& e) { SetRotation(EulerToQuat(e)); }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(const glm::vec3& e) { localRotation = EulerToQuat(e); }
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
        SetPosition(p);
        SetRotation(q);
    }
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& f) { SetRotation(LookRotation(f)); }

    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    void Translate(const glm::vec3& delta, bool worldSpace = false);
    void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = glm::vec3(0, 1, 0));
    void LookAt(const Transform* target) { if (target) LookAt(target->position()); }

    // hierarchy
    Transform* parent() const { return parent_; }
    // Keeps the world pose when `worldPositionStays`, as the engine does by default.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Finds a descendant by name or by a path "A/B/C" of child names.
    Transform* Find(const std::string& path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    // Moves it to `index` among its siblings (clamped to the ends).
    void SetSiblingIndex(int index);
    void DetachChildren();

    // Transforms that a system mirrors (colliders, bodies) and that moved, with their
    // parents or by themselves, since the last call; each once. Engine-internal.
    static void TakeMoved(std::vector<Transform*>& out);

private:
    friend class GameObject;
    friend class Engine;
    friend class PhysicsWorld;
    friend struct LocalPoseNotice;

    void Moved();
    void RefreshWorld() const;
    void Unqueue();

    // After a collider or body was registered on it or left it.
    void MirrorsChanged() { mirrored_ = !physicsColliders_.empty() || !physicsBodies_.empty(); }
};

} // namespace engine
