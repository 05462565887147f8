/*
 * Fades a full image in and out by copying an animator state's progress into the image's alpha.
 * The triggers start the animator, LateUpdate follows it each frame, and the completion methods
 * pass the end on to listeners. Raycasts are blocked from the start of a fade-in until the
 * fade-out completes.
 */
#include "frontend/hud/FadeEffect.h"

#include <algorithm>

#include "engine/GameObject.h"

FadeEffect::FadeEffect() {
    // Registered under their names so that they can be called by name when a fade ends.
    RegisterMethod("FadeInComplete", [this] { FadeInComplete(); });
    RegisterMethod("FadeOutComplete", [this] { FadeOutComplete(); });
}

void FadeEffect::TakeParts() {
    if (!image) image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    if (!anim) anim = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void FadeEffect::Start() {
    TakeParts();
    BlockRayCast(false);
}

void FadeEffect::LateUpdate() {
    engine::Image* picture = image.get();
    const engine::Animator* animator = anim.get();
    if (!picture || !animator || animator->layerCount() == 0) return;
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    // Normalized time can run past 1 once a state has played through, so it is clamped to keep
    // alpha within 0 to 1. A quarter of the way, fading in gives 0.25 and fading out 0.75; in
    // other states alpha is left alone.
    const float t = std::clamp(state.normalizedTime, 0.f, 1.f);
    // IsName's test, with the names hashed once.
    static const int fadeIn = engine::Animator::StringToHash(FadeInTrigger);
    static const int fadeOut = engine::Animator::StringToHash(FadeOutTrigger);
    const auto named = [&state](int hash) { return state.shortNameHash == hash || state.fullPathHash == hash; };
    if (named(fadeIn))
        picture->color.a = t;
    else if (named(fadeOut))
        picture->color.a = 1.f - t;
}

void FadeEffect::BlockRayCast(bool block) {
    if (engine::Image* picture = image.get()) picture->raycastTarget = block;
}

void FadeEffect::TriggerFadeIn() {
    TakeParts();
    BlockRayCast(true);
    if (engine::Animator* animator = anim.get()) animator->SetTrigger(FadeInTrigger);
}

void FadeEffect::TriggerFadeOut() {
    TakeParts();
    if (engine::Animator* animator = anim.get()) animator->SetTrigger(FadeOutTrigger);
}

void FadeEffect::FadeInComplete() { OnFadeInComplete.Invoke(); }

void FadeEffect::FadeOutComplete() {
    // Input is released before the listeners run, so one that starts a new fade-in keeps its
    // block.
    BlockRayCast(false);
    OnFadeOutComplete.Invoke();
}
