#pragma once
// The camera rig's virtual cameras. Each asks for a pose (position, rotation, field of
// view); the brain on the real camera picks one and takes its pose.
//  - VirtualCamera: its own transform, or Follow's position plus an offset; looks at LookAt.
//  - FreeLookCamera: orbits Follow; m_XAxis is the heading in degrees, m_YAxis picks the
//    height between the bottom (0), middle (0.5) and top (1) orbits. An axis with an
//    input axis name reads that input every frame and moves by input x m_MaxSpeed per
//    second of game time.
//  - StateDrivenCamera: its live child is the camera mapped to the current state of an
//    animator (or to a state set on it), else its first active child camera.
// Cameras below a state-driven camera are its children, not candidates of the brain.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace engine {

class Animator;
class Transform;

struct AxisState {
    float Value = 0.f;
    float m_MaxSpeed = 300.f; // units per second at full input
    std::string m_InputAxisName; // empty: the game moves Value itself
    float m_InputAxisValue = 0.f;
    bool m_InvertInput = false;
    float m_MinValue = -180.f;
    float m_MaxValue = 180.f;
    bool m_Wrap = true; // wraps within [min, max] (headings), else clamps

    void Update(float dt);
};

struct LensSettings {
    float FieldOfView = 40.f; // vertical, degrees
};

struct CameraPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 40.f;
};

class VirtualCameraBase : public Component {
public:
    int Priority = 10;
    Ref<Transform> Follow;
    Ref<Transform> LookAt;

    // The pose the camera asks for now.
    virtual CameraPose State() const = 0;
    // Per-frame work before the brain reads the pose (axes, state selection).
    virtual void UpdateCamera(float /*dt*/) {}
    // The camera that actually supplies the pose (a state-driven camera's live child).
    virtual const VirtualCameraBase* LiveCamera() const { return this; }

    // Whether a state-driven camera above this one manages it.
    bool IsManaged() const;
    long activationOrder() const { return activationOrder_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    long activationOrder_ = 0;
};

class VirtualCamera : public VirtualCameraBase {
public:
    LensSettings m_Lens;
    glm::vec3 followOffset{0.f, 0.f, -10.f}; // world space, from Follow

    CameraPose State() const override;
};

enum class BindingMode { WorldSpace, LockToTargetWithWorldUp };

class FreeLookCamera : public VirtualCameraBase {
public:
    struct Orbit {
        float m_Height = 0.f;
        float m_Radius = 0.f;
    };

    AxisState m_XAxis;
    AxisState m_YAxis{0.5f, 2.f, "", 0.f, false, 0.f, 1.f, false};
    LensSettings m_Lens;
    // WorldSpace: the heading is m_XAxis.Value; LockToTargetWithWorldUp: Follow's yaw plus it.
    BindingMode m_BindingMode = BindingMode::WorldSpace;
    std::vector<Orbit> m_Orbits{{4.5f, 1.75f}, {2.5f, 3.f}, {0.4f, 1.3f}}; // top, middle, bottom

    CameraPose State() const override;
    void UpdateCamera(float dt) override;
};

class StateDrivenCamera : public VirtualCameraBase {
public:
    struct Instruction {
        std::string m_State;
        Ref<VirtualCameraBase> m_VirtualCamera;
    };

    Ref<Animator> m_AnimatedTarget; // when set, its layer's current state selects the camera
    int m_LayerIndex = 0;
    std::vector<Instruction> m_Instructions;

    // The state used when there is no animator.
    void SetState(const std::string& state) { state_ = state; }
    std::string CurrentState() const;
    VirtualCameraBase* LiveChild() const;

    CameraPose State() const override;
    const VirtualCameraBase* LiveCamera() const override;

private:
    std::string state_;
};

} // namespace engine
