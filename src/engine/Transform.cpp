/*
 * Keeps a tree of transforms in which the local values are stored and the world pose is derived
 * from them on demand. A changed local field reaches Moved through LocalPoseNotice; that marks the
 * transform and its descendants dirty and queues the mirrored ones. The next world read recomputes
 * through the parents and clears the mark. World setters convert into the parent's space and write
 * local fields, so they take the same path. TakeMoved hands over the queue and opens a new round
 * of marks. Free functions for rotations and angles, in degrees, come first.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/mat3x3.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.f;
// fmod keeps the sign, so -90 becomes 270. The last step turns a result just under 360 into 0, so
// a rounding error such as -0.00001 does not read as almost a full turn.
float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    if (a < 0.f) a += 360.f;
    if (a >= 360.f - 1e-4f) a = 0.f;
    return a;
}
} // namespace

glm::quat EulerToQuat(const glm::vec3& e) {
    const glm::quat qx = glm::angleAxis(e.x * kDeg, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(e.y * kDeg, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(e.z * kDeg, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

namespace {
// The rotation matrix the angles are read from, with the sine of the angle about x.
struct EulerBasis {
    glm::mat3 m;
    float sx;
    float R(int row, int col) const { return m[col][row]; }
    // The limit is reached at about 89.74 degrees, where cos x is nearly 0 and turns about y and z
    // can no longer be told apart. The negated test also counts a NaN as locked.
    bool Locked() const { return !(std::fabs(sx) < 0.99999f); } // x at +-90 degrees: z is taken as 0
    // Normally R(0,2) is sin y * cos x and R(2,2) is cos y * cos x, so their ratio gives y. When
    // locked both are near 0, so y comes from the first column, which with z = 0 holds cos y and
    // -sin y.
    float Y() const { return Locked() ? std::atan2(-R(2, 0), R(0, 0)) : std::atan2(R(0, 2), R(2, 2)); }
};

EulerBasis BasisOf(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // In the Y*X*Z product this element is -sin x. Rounding can push it slightly past 1, which
    // would make asin return NaN.
    return {m, std::clamp(-m[2][1], -1.f, 1.f)};
}
} // namespace

glm::vec3 QuatToEuler(const glm::quat& q) {
    const EulerBasis b = BasisOf(q);
    const float x = std::asin(b.sx);
    const float z = b.Locked() ? 0.f : std::atan2(b.R(1, 0), b.R(1, 1));
    return {Wrap360(x / kDeg), Wrap360(b.Y() / kDeg), Wrap360(z / kDeg)};
}

float QuatToEulerY(const glm::quat& q) { return Wrap360(BasisOf(q).Y() / kDeg); }

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& upHint) {
    // A zero direction has nothing to look along and gives the identity.
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 z = glm::normalize(forward);
    glm::vec3 up = upHint;
    // An up vector almost parallel to z would make the cross product below vanish. Looking
    // straight up with the default hint switches up to (0, 0, -1), which gives x = (1, 0, 0), so
    // right stays +X.
    if (std::fabs(glm::dot(glm::normalize(up), z)) > 0.9999f) up = std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1);
    const glm::vec3 x = glm::normalize(glm::cross(up, z));
    const glm::vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) { return glm::angleAxis(degrees * kDeg, glm::normalize(axis)); }

float Angle(const glm::vec3& from, const glm::vec3& to) {
    const float d = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (d < 1e-15f) return 0.f;
    return std::acos(std::clamp(glm::dot(from, to) / d, -1.f, 1.f)) / kDeg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    const float a = Angle(from, to);
    // Only the sign of the dot product counts, so the axis need not have unit length.
    return glm::dot(axis, glm::cross(from, to)) < 0.f ? -a : a;
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    // q and -q are the same rotation, so the absolute value picks the shorter way round. A dot
    // product of 0.7071 means acos 45, doubled to 90 degrees; with maxDegrees 30 the slerp goes
    // one third of the way.
    const float d = std::min(std::fabs(glm::dot(from, to)), 1.f);
    const float angle = std::acos(d) * 2.f / kDeg;
    if (angle < 1e-4f) return to;
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    const glm::vec3 d = target - current;
    const float len = glm::length(d);
    // Returning the target itself avoids overshoot and a division by a zero length.
    if (len <= maxDistanceDelta || len < 1e-9f) return target;
    return current + d / len * maxDistanceDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// Also works for a descending range: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25.
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

// The shortest turn, in (-180, 180]: from 350 to 10, fmod gives -340, which becomes 20; from 10 to
// 350 it gives 340, which becomes -20.
float DeltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.f);
    if (d < 0.f) d += 360.f;
    if (d > 180.f) d -= 360.f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// ---------------------------------------------------------------- Transform

namespace {
// Round of TakeMoved; marks of an earlier round are stale.
unsigned long long g_movedRound = 1;
std::vector<Transform*> g_moved;
} // namespace

void LocalPoseNotice::Changed() {
    if (owner) owner->Moved();
}

// The queue holds raw pointers, so a transform has to leave it before it dies.
Transform::~Transform() { Unqueue(); }

void Transform::Moved() {
    // Both tests are needed. A transform nobody has read stays dirty into the next round but must
    // be queued again there, and one read since its mark is clean although its round still
    // matches.
    if (worldDirty_ && movedRound_ == g_movedRound) return;
    worldDirty_ = true;
    movedRound_ = g_movedRound;
    if (mirrored_ && !queued_) {
        queued_ = true;
        g_moved.push_back(this);
    }
    for (Transform* c : children_) c->Moved();
}

void Transform::Unqueue() {
    if (!queued_) return;
    queued_ = false;
    g_moved.erase(std::remove(g_moved.begin(), g_moved.end(), this), g_moved.end());
}

// Swapping reuses the capacity of both vectors, and raising the round makes all old marks stale
// without visiting the transforms. From here on a destructor no longer removes its transform from
// `out`, so use the list before deleting any of them.
void Transform::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    out.swap(g_moved);
    for (Transform* t : out) t->queued_ = false;
    ++g_movedRound;
}

// The same sums as walking the chain on every read, so cached and fresh values agree.
void Transform::RefreshWorld() const {
    if (parent_) {
        worldPosition_ = parent_->TransformPoint(localPosition);
        // rotation() refreshes the parent as well, and so on up the chain. Moved relies on this:
        // reading a child also cleans its ancestors, so a later change to one of them is passed
        // down again.
        worldRotation_ = parent_->rotation() * localRotation.value();
        // Multiplied per axis, so the skew from a rotated child under an unevenly scaled parent is
        // not represented.
        worldScale_ = parent_->lossyScale() * localScale.value();
    } else {
        worldPosition_ = localPosition;
        worldRotation_ = localRotation;
        worldScale_ = localScale;
    }
    worldDirty_ = false;
}

glm::vec3 Transform::position() const {
    if (worldDirty_) RefreshWorld();
    return worldPosition_;
}

void Transform::SetPosition(const glm::vec3& p) { localPosition = parent_ ? parent_->InverseTransformPoint(p) : p; }

glm::quat Transform::rotation() const {
    if (worldDirty_) RefreshWorld();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, hence the inverse on the left. Normalizing keeps rounding
    // errors from building up over repeated turns.
    localRotation = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::lossyScale() const {
    if (worldDirty_) RefreshWorld();
    return worldScale_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

// Scales, rotates, then moves, one level at a time. With scale 2, a 90 degree turn about y and
// position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (0, 0, -2) and then (5, 0, -2).
glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    const glm::vec3 inParent = localPosition.value() + localRotation.value() * (localScale.value() * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    const glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    glm::vec3 v = glm::inverse(localRotation.value()) * (inParent - localPosition.value());
    const glm::vec3& s = localScale.value();
    // An axis scaled to zero cannot be undone; it yields 0 instead of a division by zero.
    for (int i = 0; i < 3; ++i) v[i] = s[i] != 0.f ? v[i] / s[i] : 0.f;
    return v;
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const { return glm::inverse(rotation()) * world; }

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    const glm::quat r = EulerToQuat(eulerDegrees);
    if (worldSpace)
        SetRotation(r * rotation());
    else
        localRotation = glm::normalize(localRotation.value() * r);
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const glm::quat r = AngleAxis(degrees, axis);
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& upv) {
    const glm::vec3 d = worldPoint - position();
    if (glm::dot(d, d) > 1e-12f) SetRotation(LookRotation(d, upv));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a cycle
    // The pose has to be read while the old parent is still in place.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    const bool wasActive = gameObject()->activeInHierarchy();
    parent_ = newParent;
    GameObject::HierarchyChanged();
    if (parent_) parent_->children_.push_back(this);
    // No local value need have changed, yet the world pose now hangs on another parent, so the
    // mark is made by hand.
    Moved();
    if (worldPositionStays) {
        // Only position and rotation are kept. The local scale stays as it was, so lossyScale can
        // change with the new parent.
        SetPosition(wp);
        SetRotation(wr);
    }
    // A child lives in its parent's scene.
    Scene* target = parent_ ? parent_->gameObject()->scene() : gameObject()->scene();
    if (parent_ && target && target != gameObject()->scene()) Engine::Get().MoveToScene(gameObject(), target);
    const bool nowActive = gameObject()->activeInHierarchy();
    if (wasActive != nowActive && gameObject()->activeSelf()) {
        if (!nowActive) {
            // Reparented under an inactive object: temporarily restore to disable cleanly.
            Transform* p = parent_;
            parent_ = nullptr;
            GameObject::HierarchyChanged();
            Engine::Get().OnActiveChanged(gameObject(), false);
            parent_ = p;
            GameObject::HierarchyChanged();
        } else {
            Engine::Get().OnActiveChanged(gameObject(), true);
        }
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Each path part is matched against direct children only, so a bare name does not search deeper.
// If a child matches but the rest of the path fails below it, later siblings of the same name are
// still tried.
Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject()->name != first) continue;
        if (slash == std::string::npos) return c;
        if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    sib.push_back(this);
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index applies to the list without this transform: in a, b, c, moving a to 1 gives b, a,
    // c, and moving it to 5 is clamped to 2 and gives b, c, a.
    const int at = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + at, this);
}

void Transform::DetachChildren() {
    // Iterates over a copy because SetParent erases from children_.
    for (Transform* c : std::vector<Transform*>(children_)) c->SetParent(nullptr, true);
}

} // namespace engine
