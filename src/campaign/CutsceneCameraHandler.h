#pragma once
// On the cut-scene camera's animator: the closing event of a scripted camera animation
// calls OnCameraAnimtionComplete by name, which tells the camera director the move is over.
#include "engine/Component.h"
#include "framework/events/Multicast.h"
#include "player/CineCameraControllerHooks.h"

class CutsceneCameraHandler : public engine::Component, public ICameraAnimationReporter {
public:
    static constexpr const char* CompleteMethod = "OnCameraAnimtionComplete";

    CutsceneCameraHandler() { RegisterMethod(CompleteMethod, [this] { OnCameraAnimtionComplete(); }); }

    void OnCameraAnimtionComplete() { completed_.Invoke(); }
    Velqo::Framework::Events::Multicast<>& CameraAnimationCompleted() override { return completed_; }

private:
    Velqo::Framework::Events::Multicast<> completed_;
};
