#pragma once
// What the camera director needs from the scene: the full-screen fade overlay and the
// cut-scene camera's animation-completion reporter (the campaign's cut-scene camera
// handler). Without an overlay a fade back to play completes at once.
#include "framework/events/Multicast.h"

// The full-screen fade overlay.
class IScreenFade {
public:
    virtual ~IScreenFade() = default;
    virtual void TriggerFadeIn() = 0;
    virtual void TriggerFadeOut() = 0;
    // Raised when a fade-out has finished.
    virtual Velqo::Framework::Events::Multicast<>& FadeOutCompleted() = 0;
};

// On the cut-scene camera's animator: reports the end of a scripted camera animation.
class ICameraAnimationReporter {
public:
    virtual ~ICameraAnimationReporter() = default;
    virtual Velqo::Framework::Events::Multicast<>& CameraAnimationCompleted() = 0;
};
