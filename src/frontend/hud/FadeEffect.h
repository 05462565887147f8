#pragma once
// The full-screen fade overlay of the camera director: a picture driven by an animation
// state machine whose "FadeIn" and "FadeOut" clips call back when they are done.
#include "engine/Component.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Graphic.h"
#include "framework/events/Multicast.h"
#include "player/CineCameraControllerHooks.h"

class FadeEffect : public engine::Component, public IScreenFade {
public:
    Velqo::Framework::Events::Multicast<> OnFadeInComplete, OnFadeOutComplete;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Animator> anim;

    static constexpr const char* FadeInTrigger = "FadeIn";
    static constexpr const char* FadeOutTrigger = "FadeOut";

    FadeEffect();
    void Start() override;
    // The picture's alpha follows the fade's state, for a renderer to draw.
    void LateUpdate() override;

    void TriggerFadeIn() override;
    void TriggerFadeOut() override;
    void BlockRayCast(bool block);
    // Called by the clips' events.
    void FadeInComplete();
    void FadeOutComplete();

    Velqo::Framework::Events::Multicast<>& FadeOutCompleted() override { return OnFadeOutComplete; }

private:
    void TakeParts();
};
