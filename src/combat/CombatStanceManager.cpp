/*
 * Turns stance requests into playback, and playback reports into fighter events, hits and
 * engagement time. Play looks the stance up and hands it to ChangeCombatStance, at once or, for a
 * bot's attack, after a delay; the stance player then calls back through the dispatcher methods as
 * it runs the steps. currentCombatStance_ marks the fighter as busy until the completed or
 * cancelled callback clears it. Initialize has to run before the first Play, since it gives the
 * player its animation controller and this dispatcher.
 */
#include "combat/CombatStanceManager.h"

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/FighterRoles.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Velqo::Framework::Combat {

CombatStanceManager::CombatStanceManager() {
    // Play starts the delayed attack by this name through Invoke, so the name has to be bound
    // before any request.
    RegisterMethod(DelayedAttackMethod, [this] { ChangeCombatAttackStanceWithDelay(); });
}

void CombatStanceManager::Initialize(ICombatController* combatController, CombatAnimEventSystem* cae,
                                     float combatRetreatThresholdTimeInSecs) {
    cae_ = cae;
    if (cae) cae->OnRootMotionMovement = Events::Callback<>(this, &CombatStanceManager::UpdateRootAnimation);
    combatController_ = combatController;
    combatStancePlayer_.Initialize(combatController, &animController_, this, audioSource.get());
    selfRef_ = GetComponent<AttackableObject>();
    characterController_ = GetComponent<engine::CharacterController>();
    this->combatRetreatThresholdTimeInSecs = combatRetreatThresholdTimeInSecs;
}

// ---------------------------------------------------------------- requests

void CombatStanceManager::Play(AttackName aStance, bool forceOverrideStance) {
    // Stored before the null check, so a request for an unknown name also clears a pending delayed
    // attack: ChangeCombatAttackStanceWithDelay then finds nothing to play.
    nextStance_ = stanceHolder ? stanceHolder->GetCombatStance(aStance) : nullptr;
    overrideStance_ = forceOverrideStance;
    if (!nextStance_) return;
    const bool enemy = selfRef_ && selfRef_->IsBot();
    if (enemy && dynamic_cast<const CombatAttackStance*>(nextStance_.get())) {
        // The player gets a moment to see the attack coming (the attack highlight).
        if (cae_) cae_->OnCombatAttackStanceAboutToStart.Invoke(nextStance_.get());
        Invoke(DelayedAttackMethod, EnemyAttackDelayInSecs);
        return;
    }
    ChangeCombatStance(nextStance_, forceOverrideStance);
}

void CombatStanceManager::ChangeCombatAttackStanceWithDelay() {
    // Tested when the delay ends, not when the attack was asked for, because the fighter can die
    // in between.
    if (selfRef_ && selfRef_->IsDead()) return;
    if (!nextStance_) return;
    ChangeCombatStance(nextStance_, overrideStance_);
}

void CombatStanceManager::ChangeCombatStance(std::shared_ptr<const ICombatStance> newCombatStance,
                                             bool forceOverrideStance) {
    if (!newCombatStance) return;
    if (newCombatStance == currentCombatStance_ && !forceOverrideStance) return;
    // Stop calls back into OnCancelledCurrentStance, which clears currentCombatStance_. The new
    // stance is held by the by-value parameter, so a forced restart of the same stance survives
    // this.
    if (forceOverrideStance && currentCombatStance_) combatStancePlayer_.Stop();
    // An unforced request made while another stance plays is dropped here, not queued.
    if (!currentCombatStance_ || forceOverrideStance) {
        // Set before the player starts, because a stance without a playable first step completes
        // inside Play. Setting it afterwards would leave a finished stance marked as playing and
        // block later unforced requests.
        currentCombatStance_ = newCombatStance;
        combatStancePlayer_.Play(std::move(newCombatStance));
    }
}

// ---------------------------------------------------------------- queries

bool CombatStanceManager::IsGrounded() const {
    auto* react = dynamic_cast<const CombatReactStance*>(currentCombatStance_.get());
    return react && react->isGrounded;
}

bool CombatStanceManager::IsEngagedInCombat() const {
    // With a threshold of 5 and a hit at 10 s the fighter counts as engaged up to and including 15
    // s. Before the first hit the difference is infinite, so a finite threshold gives false.
    return IsPlayingCombat() || engine::Time::time() - lastCombatPlayedTS_ <= combatRetreatThresholdTimeInSecs;
}

float CombatStanceManager::GetStaminaCost(AttackName stanceName) const {
    auto stance = stanceHolder ? stanceHolder->GetCombatStance(stanceName) : nullptr;
    if (auto* attack = dynamic_cast<const CombatAttackStance*>(stance.get())) return attack->StaminaCost();
    engine::Debug::LogWarning("No stamina cost found for: " + AttackNameToString(stanceName));
    return 0.f;
}

int CombatStanceManager::GetAttackDamage(const CombatAttackStance& stance) {
    // RuntimeOf creates the values on first use, which is why this query is not const.
    return stance.GetAttackDamage(combatStancePlayer_.RuntimeOf(stance));
}

void CombatStanceManager::FixedUpdate() { animController_.FixedUpdate(engine::Time::deltaTime()); }

void CombatStanceManager::UpdateRootAnimation() {
    ICombatController* controller = combatController_.get();
    engine::Animator* anim = controller ? controller->animator() : nullptr;
    if (!anim || !anim->applyRootMotion) return;
    const glm::vec3 delta = anim->deltaPosition();
    if (delta == glm::vec3(0.f)) return;
    engine::Transform* t = transform();
    if (engine::CharacterController* mover = characterController_.get()) mover->Move(delta);
    else t->SetPosition(t->position() + delta);
    t->SetForward(anim->deltaRotation() * t->forward());
}

// ---------------------------------------------------------------- dispatcher

void CombatStanceManager::OnBeginCurrentStance(const ICombatStance& stance) {
    if (cae_) cae_->OnCombatStanceStarted.Invoke(&stance);
}

void CombatStanceManager::OnCompletedCurrentStance(const ICombatStance& stance) {
    // Cleared before the events below, so a listener of the finished event can start the next
    // stance unforced, and that stance is not wiped afterwards.
    currentCombatStance_.reset();
    if (!cae_) return;
    // Closes the hit windows: one left open by a missing end event must not land a hit
    // for whatever plays next.
    cae_->TriggerAttackCancelEvent();
    cae_->OnCombatStanceFinished.Invoke(&stance);
}

void CombatStanceManager::OnCancelledCurrentStance(const ICombatStance&) {
    currentCombatStance_.reset();
    if (cae_) cae_->TriggerAttackCancelEvent();
}

void CombatStanceManager::OnCurrentStanceAnimationChange(const ICombatStance& stance, const AnimationData&) {
    ICombatController* controller = combatController_.get();
    engine::Transform* target = controller ? controller->enemyTarget() : nullptr;
    if (auto* attack = dynamic_cast<const CombatAttackStance*>(&stance); attack && target) {
        // Rolled once as the step begins, so a hit later in the step delivers this value. Without
        // a target there is no roll and the previous damage stands.
        attack->CalculateDamage(combatStancePlayer_.RuntimeOf(*attack));
        if (cae_) cae_->TriggerCloseGapEvent(target);
    }
    if (cae_) cae_->OnCombatStanceAnimationChange.Invoke(&stance);
}

void CombatStanceManager::OnRegisterCollision(const CombatAttackStance& stance, const AttackAnimationData& animationData) {
    if (!cae_) return;
    // The handler keeps the stance asset, and so the step, alive.
    auto keep = std::static_pointer_cast<const CombatAttackStance>(combatStancePlayer_.CurrentStance());
    // The cast above is unchecked; comparing addresses proves that the player's current stance is
    // the one being registered before it is used as an attack stance.
    if (keep.get() != &stance) return;
    const AttackAnimationData* step = &animationData;
    cae_->OnAttackHitSuccessEvent = CombatAnimEventSystem::HitSuccessHandler(
        this, [this, keep, step](AttackableObject* victim, const glm::vec3& hitPos, engine::Collider* collider,
                                 const std::string&) { OnAttackHit(*keep, *step, victim, hitPos, collider); });
}

void CombatStanceManager::OnRemoveCollision(const ICombatStance&) {
    if (cae_) cae_->OnAttackHitSuccessEvent = {};
}

void CombatStanceManager::OnAttackHit(const CombatAttackStance& stance, const AttackAnimationData& step,
                                      AttackableObject* victim, const glm::vec3& hitPos, engine::Collider* hitCollider) {
    // One hit per step: the next needs the next step's handler.
    if (cae_) cae_->OnAttackHitSuccessEvent = {};
    if (engine::AudioSource* source = audioSource.get())
        for (const engine::AudioClip* impact : {&step.impact1, &step.impact2, &step.impact3})
            if (*impact) source->PlayOneShot(*impact);
    if (ICombatController* controller = combatController_.get())
        controller->ApplyDamage(victim, GetAttackDamage(stance), step, hitPos, hitCollider);
    lastCombatPlayedTS_ = engine::Time::time();

    // The camp to update is the victim's if it is a combat agent, otherwise that of the attacking
    // bot. When neither applies, only this fighter's own hit time changes.
    ICombatAgent* agent = victim ? victim->GetComponent<ICombatAgent>() : nullptr;
    if (!agent && selfRef_ && selfRef_->IsBot()) agent = gameObject()->GetComponentInParent<ICombatAgent>();
    if (!agent) return;
    if (auto* tracker = FindImplementation<ICombatEngagementTracker>())
        tracker->UpdateLastCombatPlayedTSForAIs(lastCombatPlayedTS_, agent->AgentCampId());
}

} // namespace Velqo::Framework::Combat
