/*
 * Runs one step at a time: PlayAnimation copies the step's data, installs its clip and announces
 * the beginning, then FixedUpdate counts clip seconds until an end point is reached and announces
 * the end. The stance player is asked at the end points whether a combo or a queue goes on, which
 * decides if the step may end early and if the animator leaves its state. Listeners of the end
 * event may start the next step from inside the call, so all stopping is done before it is raised.
 */
#include "combat/CombatAnimationController.h"

#include <algorithm>

#include "combat/CombatStancePlayer.h"

namespace Velqo::Framework::Combat {

void CombatAnimationController::Initialize(CombatStancePlayer* controller, engine::Animator* animator) {
    stancePlayer_ = controller;
    animator_ = animator;
    if (animator) animator->updateMode = engine::AnimatorUpdateMode::Normal;
}

// Copies the designer's values and resets the run-time ones, so the shared step data is never
// altered by playing. The end delay extends the clip: a 1.2 s clip with a 0.3 s delay gives a
// total of 1.5.
void CombatAnimationController::CopyAnimationData(const AnimationData& animData, bool playAttackIdleFrames) {
    AnimationData& d = currentAnimData_;
    d.animationClip = animData.animationClip;
    d.applyRootMotion = animData.applyRootMotion;
    d.speed = animData.speed;
    d.normalizedTime = animData.normalizedTime;
    d.normalizedEndTime = animData.normalizedEndTime;
    d.endDelayInSecs = animData.endDelayInSecs;
    d.audioClip = animData.audioClip;
    d.length = d.animationClip ? std::max(d.animationClip->length, 0.f) : 0.f;
    d.totalDurationInSecs = d.length + animData.endDelayInSecs;
    d.secondsPlayed = 0.f;
    // The first step of a stance starts at the clip's start, whatever its designer start.
    d.normalizedStartTime = playAttackIdleFrames ? 0.f : animData.normalizedStartTime;
    d.animState = AnimStateName;
    d.defaulClipName = AnimStateName;
    d.continueComboStreak = false;
    hasStep_ = true;
}

void CombatAnimationController::InstallClip(const engine::ClipPtr& clip) {
    engine::Animator* anim = animator_.get();
    if (!anim) return;
    const auto& current = anim->runtimeAnimatorController();
    std::shared_ptr<engine::AnimatorController> base;
    // From the second step on, the animator already runs our override controller. Its base is
    // taken out here, as it would otherwise be set as its own base.
    if (auto over = std::dynamic_pointer_cast<engine::AnimatorOverrideController>(current))
        base = over->baseController();
    else
        base = std::dynamic_pointer_cast<engine::AnimatorController>(current);
    if (!overrideController_) overrideController_ = std::make_shared<engine::AnimatorOverrideController>();
    overrideController_->SetBaseController(base);
    overrideController_->SetOverride(AnimStateName, clip);
    anim->SetController(overrideController_);
}

void CombatAnimationController::PlayAnimation(const AnimationData& targetAnimationData, bool playAttackIdleFrames) {
    CopyAnimationData(targetAnimationData, playAttackIdleFrames);
    const bool hasClip = currentAnimData_.length > 0.f;
    if (hasClip) {
        InstallClip(currentAnimData_.animationClip);
        // An "ExitStance" left by the stance that just ended would take the new step out of
        // its state before its clip events fire.
        if (animator_) animator_->ResetTrigger(ExitStanceTrigger);
        // Must follow InstallClip, because it plays the state at once and would otherwise pose the
        // previous clip.
        SetCurrentAnimationPosition(currentAnimData_.normalizedStartTime);
    } else {
        currentAnimData_.normalizedTime = 1.f;
    }
    isPlaying_ = true;
    if (engine::Animator* anim = animator_.get()) {
        anim->speed = currentAnimData_.speed;
        anim->applyRootMotion = currentAnimData_.applyRootMotion;
    }
    // Raised last, when the step is already marked as playing and the animator has its speed and
    // root motion settings.
    OnAnimationBegin.Invoke(currentAnimData_);
}

// The position is clamped to 0..1 and moves both the step's timer and the animator: 0.25 in a 2 s
// clip sets 0.5 s played. The zero-length update applies the new pose immediately rather than at
// the next animator update.
void CombatAnimationController::SetCurrentAnimationPosition(float normalizedTime) {
    const float t = std::clamp(normalizedTime, 0.f, 1.f);
    currentAnimData_.secondsPlayed = t * currentAnimData_.length;
    currentAnimData_.normalizedTime = t;
    if (engine::Animator* anim = animator_.get()) {
        anim->Play(AnimStateName, 0, t);
        anim->Update(0.f);
    }
}

float CombatAnimationController::GetCurrentAnimationPosition() const {
    if (!hasStep_ || !(currentAnimData_.length > 0.f)) return 0.f;
    return currentAnimData_.secondsPlayed / currentAnimData_.length;
}

// Leaves the step's own speed alone, and with it the timer in FixedUpdate, which multiplies by
// that value.
void CombatAnimationController::SetSpeed(float speed) {
    if (engine::Animator* anim = animator_.get()) anim->speed = speed;
}

float CombatAnimationController::GetSpeed() const { return hasStep_ ? currentAnimData_.speed : 0.f; }

void CombatAnimationController::Stop() {
    isPlaying_ = false;
    hasStep_ = false;
}

// Unlike Stop, this keeps the step, so its data can still be read by listeners of OnAnimationEnd.
// Speed and root motion go back to neutral so that the next animator state doesn't inherit them.
void CombatAnimationController::StopUpdate(bool triggerExitState) {
    isPlaying_ = false;
    if (engine::Animator* anim = animator_.get()) {
        anim->speed = 1.f;
        anim->applyRootMotion = false;
        if (triggerExitState) anim->SetTrigger(ExitStanceTrigger);
    }
}

void CombatAnimationController::EndStep() { OnAnimationEnd.Invoke(currentAnimData_); }

void CombatAnimationController::FixedUpdate(float dt) {
    if (!isPlaying_ || !hasStep_ || !stancePlayer_) return;
    AnimationData& d = currentAnimData_;
    // Time is counted in clip seconds, so speed also shortens the end delay: a total of 1.5 at
    // speed 2 ends after 0.75 s of game time.
    d.secondsPlayed += dt * d.speed;
    // A step without a clip counts as past every end point.
    d.normalizedTime = d.length > 0.f ? d.secondsPlayed / d.length : 1.f;

    // The early end point, used by combos and queues; 0 means there is none. With a 2 s clip and
    // an end of 0.8 it is reached at 1.6 clip seconds.
    if (d.normalizedEndTime > 0.f && d.normalizedTime >= d.normalizedEndTime) {
        // Clearing it also unlocks the full-duration check below, which waits while an end point
        // is still pending.
        d.normalizedEndTime = 0.f; // decided once
        if (stancePlayer_->IsPlayingComboStreakStance()) {
            if (stancePlayer_->CanContinueComboStreak()) {
                StopUpdate(false);
                d.continueComboStreak = true;
                EndStep();
                // The return matters: `d` refers to the live step, which a listener may just have
                // replaced, and the check below would then test the new one.
                return;
            }
            // Refused: the step runs to its full duration and the stance finishes.
        } else if (stancePlayer_->IsPlayingAnimationQueue()) {
            StopUpdate(stancePlayer_->IsPlayingLastAnimation());
            EndStep();
            return;
        }
    }
    if (d.normalizedEndTime <= 0.f && d.secondsPlayed >= d.totalDurationInSecs) {
        const bool queue = stancePlayer_->IsPlayingAnimationQueue();
        // The exit trigger is held back only between the steps of a queue, so the animator stays
        // in the state for the next clip.
        StopUpdate(!queue || stancePlayer_->IsPlayingLastAnimation());
        EndStep();
    }
}

} // namespace Velqo::Framework::Combat
