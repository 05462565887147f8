/*
 * Runs one stance at a time, from its first step to completion or cancellation, and reports each
 * stage to the dispatcher. PlayAnimation fetches a step, subscribes to the animation controller
 * and starts the clip; OnAnimationEnd unsubscribes, then moves to the next step or finishes.
 * Callbacks can replace the stance in the middle of a call, so several methods hold a local
 * shared_ptr and compare it with currentStance_ before going on.
 */
#include "combat/CombatStancePlayer.h"

#include "combat/CombatAnimationController.h"
#include "engine/Debug.h"

namespace Velqo::Framework::Combat {

void CombatStancePlayer::Initialize(ICombatController* controller, CombatAnimationController* animControl,
                                    ICombatStanceEventsDispatcher* dispatcher, engine::AudioSource* audioSource) {
    combatController_ = controller;
    animController_ = animControl;
    stanceEventDispatcher_ = dispatcher;
    audioSource_ = audioSource;
    animator_ = controller ? controller->animator() : nullptr;
    if (animController_) animController_->Initialize(this, animator_.get());
    if (engine::Animator* anim = animator_.get()) anim->updateMode = engine::AnimatorUpdateMode::Normal;
}

CombatStanceRuntime& CombatStancePlayer::RuntimeOf(const ICombatStance& stance) {
    // Values are keyed by the asset's address and kept after the stance ends, so the order of
    // attack sets carries over to the next play. Adding entries to a std::map leaves references to
    // existing ones valid.
    auto it = runtimes_.find(&stance);
    if (it == runtimes_.end()) it = runtimes_.emplace(&stance, stance.NewRuntime()).first;
    return it->second;
}

void CombatStancePlayer::Play(std::shared_ptr<const ICombatStance> nextStance) {
    if (!nextStance || nextStance == currentStance_) return;
    index_ = 0;
    currentStance_ = nextStance;
    bPlayAttackIdleFrames_ = true;
    const bool begun = PlayAnimation();
    // A listener of the first step may already have replaced the stance.
    if (currentStance_ != nextStance) return;
    if (stanceEventDispatcher_) stanceEventDispatcher_->OnBeginCurrentStance(*nextStance);
    // A stance that could not start still reports its begin first, so the dispatcher sees begin
    // and completion as a pair. The second comparison covers a listener that replaced the stance
    // during the begin event.
    if (!begun && currentStance_ == nextStance) FinishCurrentCombatStance();
}

bool CombatStancePlayer::PlayAnimation() {
    if (!currentStance_ || !animController_) return false;
    // This copy keeps the asset, and so the step pointer, alive if a callback drops currentStance_
    // while the clip is being started.
    const auto stance = currentStance_;
    const AnimationData* step = stance->GetAnimation(index_, RuntimeOf(*stance));
    if (!step) {
        engine::Debug::LogWarning("Stance " + AttackNameToString(stance->stanceName) + " has no step " +
                                  std::to_string(index_) + " to play");
        return false;
    }
    // Subscribing comes first, so a begin event raised from inside the controller's PlayAnimation
    // is not missed.
    AddAnimationEvents(*step);
    animController_->PlayAnimation(*step, bPlayAttackIdleFrames_);
    if (currentStance_ == stance) PlaySFX(step->audioClip);
    return true;
}

void CombatStancePlayer::PlaySFX(const engine::AudioClip& audioClip) {
    if (audioClip)
        if (engine::AudioSource* source = audioSource_.get()) source->PlayOneShot(audioClip);
}

void CombatStancePlayer::StopAnimation() {
    if (animController_) animController_->Stop();
    RemoveAnimationEvents();
}

void CombatStancePlayer::AddAnimationEvents(const AnimationData& animationData) {
    if (auto* attack = dynamic_cast<const CombatAttackStance*>(currentStance_.get()))
        if (auto* step = dynamic_cast<const AttackAnimationData*>(&animationData))
            if (stanceEventDispatcher_) stanceEventDispatcher_->OnRegisterCollision(*attack, *step);
    animController_->OnAnimationBegin.Add({this, &CombatStancePlayer::OnAnimationBegin});
    animController_->OnAnimationEnd.Add({this, &CombatStancePlayer::OnAnimationEnd});
}

void CombatStancePlayer::RemoveAnimationEvents() {
    if (stanceEventDispatcher_ && currentStance_) stanceEventDispatcher_->OnRemoveCollision(*currentStance_);
    if (!animController_) return;
    animController_->OnAnimationBegin.Remove({this, &CombatStancePlayer::OnAnimationBegin});
    animController_->OnAnimationEnd.Remove({this, &CombatStancePlayer::OnAnimationEnd});
}

void CombatStancePlayer::OnAnimationBegin(const AnimationData& animationData) {
    if (stanceEventDispatcher_ && currentStance_)
        stanceEventDispatcher_->OnCurrentStanceAnimationChange(*currentStance_, animationData);
}

void CombatStancePlayer::OnAnimationEnd(const AnimationData& animationData) {
    const bool goOn = IsPlayingAnimationQueue() || animationData.continueComboStreak;
    // Has to precede the next step, which subscribes the same handlers and registers its own hit
    // handler; removing them later would silence that step.
    RemoveAnimationEvents();
    if (goOn) PlayNextAnimation();
    else FinishCurrentCombatStance();
}

void CombatStancePlayer::PlayNextAnimation() {
    bPlayAttackIdleFrames_ = false;
    // With three steps, index 2 is the last: 2 >= 3 - 1 finishes the stance. A length of 0 gives
    // -1 and finishes as well.
    if (!currentStance_ || index_ >= currentStance_->Length(RuntimeOf(*currentStance_)) - 1) {
        FinishCurrentCombatStance();
        return;
    }
    ++index_;
    PlayAnimation();
}

void CombatStancePlayer::FinishCurrentCombatStance() {
    const auto finished = currentStance_;
    // Reset before the report, because Play ignores the stance already playing; a listener can
    // thus start the same stance again.
    Reset();
    if (finished && stanceEventDispatcher_) stanceEventDispatcher_->OnCompletedCurrentStance(*finished);
}

void CombatStancePlayer::Stop() {
    const auto stopped = currentStance_;
    if (stopped && stanceEventDispatcher_) {
        stanceEventDispatcher_->OnCancelledCurrentStance(*stopped);
        stanceEventDispatcher_->OnRemoveCollision(*stopped);
    }
    // Runs while currentStance_ is still set, since RemoveAnimationEvents needs it to tell the
    // dispatcher; Reset therefore comes last.
    StopAnimation();
    Reset();
}

void CombatStancePlayer::Reset() {
    index_ = 0;
    currentStance_.reset();
}

bool CombatStancePlayer::CanContinueComboStreak() const {
    ICombatController* controller = combatController_.get();
    return controller && currentStance_ && controller->CanContinueComboStreak(*currentStance_);
}

bool CombatStancePlayer::IsPlayingLastAnimation() const {
    if (!currentStance_) return false;
    // The current stance got its values when its first step was fetched.
    auto it = runtimes_.find(currentStance_.get());
    // Looked up with find because RuntimeOf could insert, which a const method may not do. A
    // length of 0 never equals index_ + 1, so it counts as not the last step.
    const int length = it == runtimes_.end() ? 0 : currentStance_->Length(it->second);
    return length == index_ + 1;
}

} // namespace Velqo::Framework::Combat
