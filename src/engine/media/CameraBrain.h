#pragma once
// On the real camera: every late frame it picks the live virtual camera (the highest
// priority among active cameras not managed by a state-driven camera; among equals, the
// one enabled last), moves its own object to that camera's pose plus the active camera
// shakes, and records each change of the camera that supplies the pose.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/media/VirtualCamera.h"

namespace engine {

class CameraBrain : public Component {
public:
    VirtualCameraBase* ActiveVirtualCamera() const { return active_.get(); }
    // The camera that supplies the pose (the active one, or its live child).
    const VirtualCameraBase* LiveCamera() const { return live_.get(); }
    const CameraPose& output() const { return output_; }

    struct Cut {
        float time = 0.f;   // game time
        std::string camera; // object name of the camera now live
    };
    const std::vector<Cut>& cuts() const { return cuts_; }

    void OnEnable() override;
    void OnDisable() override;
    // The media system, every late frame, after the cameras have updated.
    void UpdateBrain();

private:
    Ref<VirtualCameraBase> active_;
    Ref<VirtualCameraBase> live_;
    CameraPose output_;
    std::vector<Cut> cuts_;
};

} // namespace engine
