#pragma once
// Plays one stance step at a time through a single animator state: the step's clip is
// swapped into the state "AnimState" (whose placeholder clip is also named "AnimState")
// by a run-time override controller, and the step is timed here on the physics step, in
// game time, not by the animator. The trigger "ExitStance" leads out of the state.
#include <memory>

#include "combat/AnimationData.h"
#include "engine/Object.h"
#include "engine/animation/Animator.h"
#include "framework/events/Multicast.h"

namespace Velqo::Framework::Combat {

class CombatStancePlayer;

class CombatAnimationController {
public:
    static constexpr const char* AnimStateName = "AnimState";
    static constexpr const char* ExitStanceTrigger = "ExitStance";

    Events::Multicast<const AnimationData&> OnAnimationBegin;
    Events::Multicast<const AnimationData&> OnAnimationEnd;

    void Initialize(CombatStancePlayer* controller, engine::Animator* animator);

    // Advances the step by one physics step of `dt` seconds.
    void FixedUpdate(float dt);

    // A step without a usable clip (none, or length 0) still begins and then ends at the next
    // physics step after its end delay, so bad data never leaves a stance playing for ever.
    void PlayAnimation(const AnimationData& targetAnimationData, bool playAttackIdleFrames);
    void CopyAnimationData(const AnimationData& animData, bool playAttackIdleFrames);
    void SetCurrentAnimationPosition(float normalizedTime);
    float GetCurrentAnimationPosition() const; // 0 without a step
    void SetSpeed(float speed);                // the animator's
    void Pause() { SetSpeed(0.f); }
    float GetSpeed() const; // the step's
    void Stop();            // not playing, no step
    void StopUpdate(bool triggerExitState);

    // The run-time copy of the step, or null without one.
    const AnimationData* CurrentAnimationData() const { return hasStep_ ? &currentAnimData_ : nullptr; }
    bool IsPlaying() const { return isPlaying_; }
    engine::Animator* animator() const { return animator_.get(); }

private:
    void InstallClip(const engine::ClipPtr& clip);
    void EndStep();

    AnimationData currentAnimData_;
    bool hasStep_ = false;
    engine::Ref<engine::Animator> animator_;
    std::shared_ptr<engine::AnimatorOverrideController> overrideController_;
    CombatStancePlayer* stancePlayer_ = nullptr; // owned with this by the stance manager
    bool isPlaying_ = false;
};

} // namespace Velqo::Framework::Combat
