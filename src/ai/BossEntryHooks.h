#pragma once
// What the boss entry needs from the scene: the marked entry point (the level's real-time
// cut-scene handler) and the camera director. Both are found by a scene search; without
// them the boss still walks in and starts on the developer key.
#include "framework/events/Multicast.h"

namespace engine {
class Transform;
}

class IMajorEntryPoint {
public:
    virtual ~IMajorEntryPoint() = default;
    virtual engine::Transform* MajorEntryTransform() const = 0;
};

class IBossEntryCamera {
public:
    virtual ~IBossEntryCamera() = default;
    // Switches to the cut-scene camera and plays the major-entry camera animation.
    virtual void ShowMajorEntry() = 0;
    // The camera director's slow motion with the given regain delay (nothing without listeners).
    virtual void RaiseSlowMotion(float regainDelay) = 0;
    // Raised when a fade back to play has finished.
    virtual Velqo::Framework::Events::Multicast<>& FadeCompleted() = 0;
};
