/*
 * Works out, on demand, where each kind of virtual camera wants to stand and look. State()
 * computes a pose from the current transforms and axis values and stores nothing, while
 * UpdateCamera moves the free-look axes and so has to run before the pose is read in a frame. A
 * state-driven camera supplies no view of its own while it has a live child: it passes State() and
 * LiveCamera() on to that child, which may itself be state-driven. Cameras join the MediaSystem
 * when enabled and leave it when disabled.
 */
#include "engine/media/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/media/MediaSystem.h"

namespace engine {

void AxisState::Update(float dt) {
    if (!m_InputAxisName.empty()) m_InputAxisValue = Input::GetAxis(m_InputAxisName);
    const float input = m_InvertInput ? -m_InputAxisValue : m_InputAxisValue;
    Value += input * m_MaxSpeed * dt;
    const float range = m_MaxValue - m_MinValue;
    // An empty or reversed range falls through to the clamp, because fmod by zero would turn Value
    // into NaN.
    if (m_Wrap && range > 0.f) {
        Value = m_MinValue + std::fmod(Value - m_MinValue, range);
        // fmod keeps the sign of its first argument: with limits -180 and 180, a Value of -190
        // gives fmod(-10, 360) = -10 and stays at -190, so adding the range brings it to 170.
        if (Value < m_MinValue) Value += range;
    } else {
        // The limits are put in order first, since std::clamp is undefined when the low bound
        // exceeds the high one.
        Value = std::clamp(Value, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
    }
}

// ---------------------------------------------------------------- base

bool VirtualCameraBase::IsManaged() const {
    // The walk starts at the parent, so a state-driven camera does not count as managed by itself.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<StateDrivenCamera>()) return true;
    return false;
}

void VirtualCameraBase::OnEnable() {
    static long order = 0;
    // The counter is shared by all cameras, so enabling one again gives it the highest number so
    // far.
    activationOrder_ = ++order;
    MediaSystem::Get().Add(this);
}

void VirtualCameraBase::OnDisable() { MediaSystem::Get().Remove(this); }

namespace {
glm::quat Facing(const glm::vec3& from, const glm::vec3& to, const glm::quat& fallback) {
    const glm::vec3 d = to - from;
    // Two points closer than about 1e-6 units define no direction, so the caller's rotation is
    // kept.
    return glm::dot(d, d) > 1e-12f ? LookRotation(d) : fallback;
}
} // namespace

// ---------------------------------------------------------------- plain camera

CameraPose VirtualCamera::State() const {
    CameraPose pose;
    pose.fieldOfView = m_Lens.FieldOfView;
    pose.position = Follow ? Follow->position() + followOffset : transform()->position();
    pose.rotation = LookAt ? Facing(pose.position, LookAt->position(), transform()->rotation()) : transform()->rotation();
    return pose;
}

// ---------------------------------------------------------------- free look

void FreeLookCamera::UpdateCamera(float dt) {
    m_XAxis.Update(dt);
    m_YAxis.Update(dt);
}

CameraPose FreeLookCamera::State() const {
    CameraPose pose;
    pose.fieldOfView = m_Lens.FieldOfView;
    if (!Follow || m_Orbits.size() < 3) {
        pose.position = transform()->position();
        pose.rotation = transform()->rotation();
        return pose;
    }
    const float y = std::clamp(m_YAxis.Value, 0.f, 1.f);
    const Orbit& top = m_Orbits[0];
    const Orbit& mid = m_Orbits[1];
    const Orbit& bottom = m_Orbits[2];
    const Orbit& lo = y >= 0.5f ? mid : bottom;
    const Orbit& hi = y >= 0.5f ? top : mid;
    // t runs from 0 to 1 within the chosen half: y = 0.75 lies between middle and top with t =
    // 0.5, which gives the default orbits a height of 3.5 and a radius of 2.375.
    const float t = y >= 0.5f ? (y - 0.5f) * 2.f : y * 2.f;
    const float height = lo.m_Height + (hi.m_Height - lo.m_Height) * t;
    const float radius = lo.m_Radius + (hi.m_Radius - lo.m_Radius) * t;
    float heading = m_XAxis.Value;
    if (m_BindingMode == BindingMode::LockToTargetWithWorldUp) heading += Follow->eulerAngles().y;
    const glm::vec3 target = Follow->position();
    pose.position = target + EulerToQuat(glm::vec3(0.f, heading, 0.f)) * glm::vec3(0.f, height, -radius);
    pose.rotation = Facing(pose.position, LookAt ? LookAt->position() : target, transform()->rotation());
    return pose;
}

// ---------------------------------------------------------------- state driven

std::string StateDrivenCamera::CurrentState() const {
    if (Animator* a = m_AnimatedTarget.get()) return a->GetCurrentAnimatorStateInfo(m_LayerIndex).name;
    return state_;
}

VirtualCameraBase* StateDrivenCamera::LiveChild() const {
    const std::string state = CurrentState();
    for (const auto& i : m_Instructions)
        if (i.m_State == state)
            if (VirtualCameraBase* cam = i.m_VirtualCamera.get(); cam && cam->isActiveAndEnabled()) return cam;
    // Reached when no instruction matches the state with an active camera. This camera is skipped,
    // or State() would call itself without end.
    for (VirtualCameraBase* cam : gameObject()->GetComponentsInChildren<VirtualCameraBase>())
        if (cam != this && cam->isActiveAndEnabled()) return cam;
    return nullptr;
}

CameraPose StateDrivenCamera::State() const {
    if (const VirtualCameraBase* live = LiveChild()) return live->State();
    CameraPose pose;
    pose.position = transform()->position();
    pose.rotation = transform()->rotation();
    return pose;
}

const VirtualCameraBase* StateDrivenCamera::LiveCamera() const {
    const VirtualCameraBase* live = LiveChild();
    return live ? live->LiveCamera() : this;
}

} // namespace engine
