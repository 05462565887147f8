#pragma once
// Plays one stance step by step through the animation controller and reports begin, step
// changes, end and cancellation to its dispatcher (the stance manager). It keeps the
// fighter's run-time values of every stance it has played.
#include <map>
#include <memory>

#include "combat/CombatStance.h"
#include "combat/ICombatController.h"
#include "combat/ICombatStanceEventsDispatcher.h"
#include "engine/Object.h"
#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "framework/match/InterfaceRef.h"

namespace Velqo::Framework::Combat {

class CombatAnimationController;

class CombatStancePlayer {
public:
    // `animControl` and `dispatcher` are owned together with this player (by the manager).
    void Initialize(ICombatController* controller, CombatAnimationController* animControl,
                    ICombatStanceEventsDispatcher* dispatcher, engine::AudioSource* audioSource);

    // Ignores a missing stance and the stance already playing. A stance whose first step
    // cannot be fetched (no attack set, no steps) starts and finishes at once.
    void Play(std::shared_ptr<const ICombatStance> nextStance);
    // Cancels the current stance: no finished event, no "ExitStance".
    void Stop();
    void Reset(); // step 0, no stance

    // steps
    bool PlayAnimation();
    void PlaySFX(const engine::AudioClip& audioClip);
    void StopAnimation();
    void OnAnimationBegin(const AnimationData& animationData);
    void OnAnimationEnd(const AnimationData& animationData);
    void PlayNextAnimation();
    void AddAnimationEvents(const AnimationData& animationData);
    void RemoveAnimationEvents();
    void FinishCurrentCombatStance();

    // queries
    bool CanContinueComboStreak() const;
    bool IsPlayingComboStreakStance() const { return currentStance_ && currentStance_->IsComboStreak; }
    bool IsPlayingAnimationQueue() const { return currentStance_ && currentStance_->IsAnimationQueue; }
    bool IsPlayingLastAnimation() const;
    bool IsOverridable() const { return !currentStance_ || currentStance_->IsOverridable; }
    const std::shared_ptr<const ICombatStance>& CurrentStance() const { return currentStance_; }
    int Index() const { return index_; }

    // This fighter's values of `stance`, made on first use.
    CombatStanceRuntime& RuntimeOf(const ICombatStance& stance);

private:
    CombatAnimationController* animController_ = nullptr;
    InterfaceRef<ICombatController> combatController_;
    ICombatStanceEventsDispatcher* stanceEventDispatcher_ = nullptr;
    engine::Ref<engine::Animator> animator_;
    std::shared_ptr<const ICombatStance> currentStance_;
    bool bPlayAttackIdleFrames_ = false; // true while the first step of a stance plays
    int index_ = 0;
    engine::Ref<engine::AudioSource> audioSource_;
    std::map<const ICombatStance*, CombatStanceRuntime> runtimes_;
};

} // namespace Velqo::Framework::Combat
