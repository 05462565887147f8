/*
 * Turns input and combat events into stances played by csm, and into animator parameters for
 * blocking and locomotion. A press goes from DesktopInput or a touch event to OnAttack or an
 * ability, through auto-targeting when there is one, and on to CanStart, PlayAttack and csm->Play.
 * cae reports the start and finish of stances, which set and clear the gun manager's melee flag.
 * ApplyDamage carries out a landed hit, and UpdateCombatState blends locomotion in frames where
 * local control is allowed. UpdateCombatIcon, at the end, swaps the attack button's sprites.
 */
#include "player/PlayerMeleeComboAnimation.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_ObjectPooling.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"
#include "player/AutoTargetingCS.h"
#include "player/CineCameraController.h"
#include "player/TouchButtons.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_GunManager.h"
#include "player/kv_StaminaManager.h"
#include "player/kv_TouchHelper.h"

using namespace Velqo::Framework::Combat;
using M = PlayerMeleeComboAnimation;

// ---------------------------------------------------------------- wiring

void M::Awake() {
    kv_UpdatableBehaviour::Awake();
    // Has to be set before OnEnable runs, because Subscribe uses it to decide whether to listen to
    // the touch buttons.
    local_ = isMine();
}

void M::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    // The gun manager, targeting, stamina and controller may sit in other branches of the
    // character, so they are searched for from the root down. selfRef and csm are looked for from
    // this object upwards.
    engine::GameObject* root = transform()->root()->gameObject();
    _gunManager = root->GetComponentInChildren<kv_GunManager>(true);
    _autoTargetingCS = root->GetComponentInChildren<AutoTargetingCS>(true);
    selfRef = gameObject()->GetComponentInParent<AttackableObject>();
    csm = gameObject()->GetComponentInParent<CombatStanceManager>();
    // Without an animator there is no event system either, and Subscribe then leaves out the four
    // cae events.
    cae = animatorRef ? animatorRef->gameObject()->GetComponent<CombatAnimEventSystem>() : nullptr;
    staminaManager = root->GetComponentInChildren<kv_StaminaManager>(true);
    firstPersonController = root->GetComponentInChildren<kv_FirstPersonController>(true);
    // The stance manager gets its references before Subscribe, so it is set up by the time events
    // can reach this object. This runs again on every enable, with the references just looked up.
    if (csm) csm->Initialize(this, cae.get(), kv_GameData::Instance()->CombatRetreatThresholdTimeInSecs);
    Subscribe();
}

void M::Start() {
    // Set without damping, so the character starts in the normal pose at once instead of blending
    // into it.
    if (animatorRef) animatorRef->SetFloat(combatStateKey_, NORMAL_LOCO);
}

void M::OnDisable() {
    Unsubscribe();
    kv_UpdatableBehaviour::OnDisable();
}

void M::OnDestroy() {
    // Covers destruction as well as disabling. If OnDisable has already run, subscribed_ is false
    // and this call does nothing.
    Unsubscribe();
    kv_UpdatableBehaviour::OnDestroy();
}

// Every subscription is made on enable and undone on disable, so a player that is switched
// off and on again hears each event once.
void M::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    const bool enemy = selfRef && selfRef->IsBot();
    // The decision is stored because Unsubscribe must undo exactly what was added here, even if
    // the platform, ownership or bot answer would be different by then. Remote players and bots
    // stay off the touch events, or one tap would make them attack too.
    touchSubscribed_ = engine::Application::isMobilePlatform() && local_ && !enemy;
    if (touchSubscribed_) {
        kv_TouchHelper::OnAbility1.Add({this, &M::OnAbility1});
        kv_TouchHelper::OnAbility2.Add({this, &M::OnAbility2});
        kv_TouchHelper::OnEvade.Add({this, &M::OnEvade});
        kv_TouchHelper::OnAttack.Add({this, &M::OnAttack});
        kv_TouchHelper::OnTapAndHoldEnable.Add({this, &M::OnTapAndHoldActive});
        kv_TouchHelper::OnTapAndHoldDisable.Add({this, &M::OnTapAndHoldInActive});
        kv_TouchHelper::OnBlockEnable.Add({this, &M::OnBlockEnabled});
        kv_TouchHelper::OnBlockDisable.Add({this, &M::OnBlockDisabled});
        kv_TouchHelper::OnRest.Add({this, &M::OnRestButtonClicked});
    }
    // The resting events are added for remote players and bots as well, since they lie outside the
    // touch condition.
    RestingEvents::OnRestingStarted.Add({this, &M::OnRestingStart});
    RestingEvents::OnRestingCompleted.Add({this, &M::OnRestingComplete});
    RestingAreaEvents::OnAreaEnter.Add({this, &M::RestButtonVisible});
    RestingAreaEvents::OnAreaExit.Add({this, &M::RestButtonInvisible});
    if (cae) {
        cae->OnDamageReceived.Add({this, &M::OnDamageReceived});
        cae->OnDamageRecoveryEvent.Add({this, &M::OnDamageRecoveryEvent});
        cae->OnCombatStanceStarted.Add({this, &M::OnCombatStanceStarted});
        cae->OnCombatStanceFinished.Add({this, &M::OnCombatStanceFinished});
    }
}

void M::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    if (touchSubscribed_) {
        // A handler is identified by object and method together, so each pair has to match its Add
        // in Subscribe. A new subscription there needs its counterpart here.
        kv_TouchHelper::OnAbility1.Remove({this, &M::OnAbility1});
        kv_TouchHelper::OnAbility2.Remove({this, &M::OnAbility2});
        kv_TouchHelper::OnEvade.Remove({this, &M::OnEvade});
        kv_TouchHelper::OnAttack.Remove({this, &M::OnAttack});
        kv_TouchHelper::OnTapAndHoldEnable.Remove({this, &M::OnTapAndHoldActive});
        kv_TouchHelper::OnTapAndHoldDisable.Remove({this, &M::OnTapAndHoldInActive});
        kv_TouchHelper::OnBlockEnable.Remove({this, &M::OnBlockEnabled});
        kv_TouchHelper::OnBlockDisable.Remove({this, &M::OnBlockDisabled});
        kv_TouchHelper::OnRest.Remove({this, &M::OnRestButtonClicked});
        touchSubscribed_ = false;
    }
    RestingEvents::OnRestingStarted.Remove({this, &M::OnRestingStart});
    RestingEvents::OnRestingCompleted.Remove({this, &M::OnRestingComplete});
    RestingAreaEvents::OnAreaEnter.Remove({this, &M::RestButtonVisible});
    RestingAreaEvents::OnAreaExit.Remove({this, &M::RestButtonInvisible});
    // OnEnable looks cae up anew, so these handlers have to come off before the next enable
    // replaces the reference.
    if (cae) {
        cae->OnDamageReceived.Remove({this, &M::OnDamageReceived});
        cae->OnDamageRecoveryEvent.Remove({this, &M::OnDamageRecoveryEvent});
        cae->OnCombatStanceStarted.Remove({this, &M::OnCombatStanceStarted});
        cae->OnCombatStanceFinished.Remove({this, &M::OnCombatStanceFinished});
    }
}

// ---------------------------------------------------------------- every frame

bool M::IsLocalControlAllowed() const {
    // Every condition has to hold: the player is local and alive, is not typing in chat, has the
    // cursor locked if a room menu exists, and the game has started. A missing gun manager counts
    // as a game that has not started.
    if (!local_) return false;
    if (selfRef && selfRef->IsDead()) return false;
    if (kv_GameData::Instance()->isChating) return false;
    // A level without the room menu has no pause to respect.
    if (kv_RoomMenu* menu = kv_RoomMenu::Instance(); menu && !menu->isCursorLocked) return false;
    return _gunManager && _gunManager->isGameStarted;
}

void M::OnUpdate() {
    if (!IsLocalControlAllowed()) return;
    // On mobile the buttons arrive through the events added in Subscribe, so just the locomotion
    // update is left to do here.
    if (!engine::Application::isMobilePlatform()) DesktopInput();
    UpdateCombatState();
}

void M::DesktopInput() {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetMouseButtonDown(0)) OnAttack();
    // GetKey is true for as long as the key is held, so the skill is requested again each frame.
    // The mouse attack above fires once per press.
    if (Input::GetKey(KeyCode::K)) OnAbility1();
    if (Input::GetKey(KeyCode::O)) OnAbility2();
    if (Input::GetKeyDown(KeyCode::B)) OnBlockEnabled();
    // Does the same as TurnBlockOff. Unlike OnBlockDisabled, it leaves the animator's melee weapon
    // value as it stands.
    if (Input::GetKeyUp(KeyCode::B)) {
        IsBlockEnabled = false;
        if (animatorRef) animatorRef->SetBool(BlockedParam, false);
    }
    if (Input::GetKeyDown(KeyCode::N))
        if (kv_TouchHelper* hub = kv_TouchHelper::Instance()) hub->OnFightModeButtonClicked();
}

// ---------------------------------------------------------------- attacks

void M::OnAttack() {
    // The attack is handed over as a callback, so the checks in TapAttack are made when
    // auto-targeting runs it and not when the button is pressed. Without auto-targeting it runs at
    // once.
    if (_autoTargetingCS)
        _autoTargetingCS->PlayCombatActionInAttackRange([this] { TapAttack(); });
    else
        TapAttack();
}

void M::OnAbility1() {
    if (_autoTargetingCS)
        _autoTargetingCS->PlayCombatActionInAttackRange([this] { Skill1(); });
    else
        Skill1();
}

void M::OnAbility2() {
    if (_autoTargetingCS)
        _autoTargetingCS->PlayCombatActionInAttackRange([this] { Skill2(); });
    else
        Skill2();
}

// Shared gate for taps and skills: blocking or resting refuses them. Hit reactions do not pass
// through here, as OnDamageReceived plays them directly.
bool M::CanStart() const {
    if (!_gunManager || !_gunManager->isGameStarted) return false;
    return !IsBlockEnabled && !isResting;
}

bool M::MeleeWeaponEquiped() const { return _gunManager && _gunManager->MeleeWeaponEquiped(); }

// Bare hands give the plain Tap. A melee weapon of a type not listed gives None, which TapAttack
// takes as a reason to do nothing.
AttackName M::TapStanceForHeldWeapon() const {
    if (!MeleeWeaponEquiped()) return AttackName::Tap;
    switch (_gunManager->GetCurrentWeaponType()) {
    case GunType::Danda: return AttackName::Tap_Weapon_Club;
    case GunType::Pipe: return AttackName::Tap_Weapon_Pipe;
    case GunType::Axe: return AttackName::Tap_Weapon_Axe;
    default: return AttackName::None;
    }
}

// These numbers are what the animator receives in MeleeWeaponParam, so they must agree with its
// transitions. An Axe gives 2 and a Pipe 3; 0 covers bare hands and unlisted types.
int M::MeleeWeaponValue() const {
    if (!MeleeWeaponEquiped()) return 0;
    switch (_gunManager->GetCurrentWeaponType()) {
    case GunType::Danda: return 1;
    case GunType::Axe: return 2;
    case GunType::Pipe: return 3;
    default: return 0;
    }
}

void M::TapAttack() {
    if (!CanStart()) return;
    const AttackName stance = TapStanceForHeldWeapon();
    if (stance == AttackName::None) return;
    // CheckValidAttackInput compares the running stance with this input and its time, so a fresh
    // tap during a stance is what keeps the combo going. The skills do not record themselves here.
    playerLastInput = stance;
    playerLastInputTS = engine::Time::time();
    PlayAttack(stance);
}

void M::Skill1() {
    if (!CanStart()) return;
    // The held weapon decides both the stance and the event, so listeners can tell a weapon skill
    // from a bare-handed one.
    if (MeleeWeaponEquiped()) {
        PlayAttack(AttackName::Skill_1_Weapon);
        SkillActivationEvents::Skill1WeaponActivated.Invoke();
    } else {
        PlayAttack(AttackName::Skill_1);
        SkillActivationEvents::Skill1Activated.Invoke();
    }
}

void M::Skill2() {
    if (!CanStart()) return;
    if (MeleeWeaponEquiped()) {
        PlayAttack(AttackName::Skill_2_Weapon);
        SkillActivationEvents::Skill2WeaponActivated.Invoke();
    } else {
        PlayAttack(AttackName::Skill_2);
        SkillActivationEvents::Skill2Activated.Invoke();
    }
}

// Returns false when there is no stance manager or too little stamina for the stance's cost;
// without a stamina manager the cost is not checked. The target is noted before playing because
// CanContinueComboStreak reads it while the stance runs.
bool M::PlayAttack(AttackName attack) {
    engine::Ref<engine::Transform> target;
    if (_autoTargetingCS && _autoTargetingCS->IsEnemyTargetAvailable(target) && target) {
        currentAttackTarget = target->gameObject()->GetComponentInParent<AttackableObject>();
        // With the ticket system switched on, the combat agent of the enemy under attack is passed
        // on as the new ticket holder.
        if (currentAttackTarget && kv_GameData::Instance()->enemyAttackTicketSystem)
            if (auto* tickets = FindImplementation<IAttackTicketOverride>())
                tickets->OverrideAttackTicketHolder(target->gameObject()->GetComponentInParent<ICombatAgent>());
    }
    if (!csm) return false;
    if (staminaManager && !staminaManager->HasEnoughStaminaToPlay(csm->GetStaminaCost(attack))) return false;
    csm->Play(attack, false);
    return true;
}

// Asks auto-targeting afresh on each call, so the answer can differ from currentAttackTarget,
// which was fixed when the attack began.
engine::Transform* M::enemyTarget() const {
    engine::Ref<engine::Transform> target;
    if (_autoTargetingCS && _autoTargetingCS->IsEnemyTargetAvailable(target)) return target.get();
    return nullptr;
}

void M::OnEvade() { engine::Debug::Log("Evade is Disabled"); }

// ---------------------------------------------------------------- combos

bool M::CanContinueComboStreak(const ICombatStance& stance) {
    // A worn-out weapon or a dead target ends the streak even when the player's input would carry
    // it on.
    if (_gunManager && _gunManager->CurrentGun && _gunManager->CurrentGun->IsDurabilityOver()) return false;
    if (currentAttackTarget && currentAttackTarget->IsDead()) return false;
    return CheckValidAttackInput(stance.stanceName);
}

// TapHold goes on for as long as the button is held. Other stances need the last tap to be of the
// same kind and recent: with an expiry of 0.5 seconds, a tap at 10.0 still counts at 10.4 but not
// at 10.6.
bool M::CheckValidAttackInput(AttackName stanceName) const {
    if (stanceName == AttackName::TapHold) return _isTapAndHoldActive;
    return stanceName == playerLastInput && engine::Time::time() - playerLastInputTS <= lastInputExpiryTimeInSecs;
}

// ---------------------------------------------------------------- hits

void M::ApplyDamage(AttackableObject* enemy, int damage, const AttackAnimationData& data, const glm::vec3& hitPos,
                    engine::Collider* hitColliderInfo) {
    if (!enemy) return;
    CineCameraController::TriggerPlayerCameraShakeEvent(CameraShakeKind::MeleeHit);
    damageData.Damage = damage;
    damageData.Direction = hitPos;
    damageData.Cause = enemy->IsBot() ? DamageCause::Bot : DamageCause::Player;

    // Must be asked before the damage is dealt: the roster is asked about the last enemy alive,
    // and this hit may kill it.
    bool lastOfCamp = false;
    if (auto* agent = enemy->gameObject()->GetComponent<ICombatAgent>()) {
        // Set ahead of enemy->ApplyDamage, so the force is already in place when the enemy handles
        // the hit.
        if (auto* recipient = dynamic_cast<IMeleeHitRecipient*>(agent)) recipient->SetAttackForce(data.attackForce);
        if (auto* roster = FindImplementation<ICampSurvivorCount>()) lastOfCamp = roster->IsLastEnemyAliveOnCamp(*agent);
    }

    // A melee weapon loses one point of durability per hit. Below FirstMeleeWeaponId a dust effect
    // from the pool is placed at the hit point instead, with the identity rotation.
    if (_gunManager && _gunManager->GetCurrentGunID() >= FirstMeleeWeaponId)
        _gunManager->ReduceDurabilityOfCurrentGun(1);
    else if (kv_ObjectPooling* pool = kv_ObjectPooling::Instance())
        pool->Instantiate(HitDustPool, hitPos, glm::quat(1.f, 0.f, 0.f, 0.f));

    const Team team = selfRef ? selfRef->GetTeam() : Team::Team1;
    enemy->ApplyDamage(damageData, team, data.opponentReaction, enemy->IsBlockingEnabled(), hitColliderInfo);

    // A hit that does not kill ends here; what follows belongs to the final blow.
    if (!enemy->IsDead()) return;
    // Killing the last enemy of a camp stops the music and always asks for slow motion. For other
    // kills the random number decides: 42 is even and triggers it, 43 does not, so about half of
    // them do.
    if (lastOfCamp) {
        if (AudioManager* music = AudioManager::Instance()) music->StopCurrentMusic(engine::Time::time());
        StartFinalBlowSlowMotion();
    } else if (engine::Random::Range(0, 100) % 2 == 0) {
        StartFinalBlowSlowMotion();
    }
}

void M::StartFinalBlowSlowMotion() { CineCameraController::SlowMotionEffectEventDelegate.Invoke(SlowMotionRegainDelay); }

void M::OnDamageReceived(AttackName hitReaction) {
    CineCameraController::TriggerPlayerCameraShakeEvent(CameraShakeKind::DamageTaken);
    // The same incoming hit can lead to a different reaction depending on whether a melee weapon
    // is held.
    const AttackName reaction = GetReactionFor(hitReaction, MeleeWeaponEquiped());
    if (csm) csm->Play(reaction, true);
}

void M::OnCombatStanceStarted(const ICombatStance*) {
    // Paired with the reset in OnCombatStanceFinished; the gun manager sees the flag set between
    // the two events.
    if (_gunManager) _gunManager->IsMeleeAnimationBeingPlayed = true;
}

void M::OnCombatStanceFinished(const ICombatStance*) {
    if (_gunManager) {
        _gunManager->IsMeleeAnimationBeingPlayed = false;
        // ApplyDamage can use up the weapon in the middle of a swing. Checking here lets the
        // stance finish before the weapon is thrown.
        if (_gunManager->CurrentGun) _gunManager->CurrentGun->ThrowWeaponIfDurabilityIsOver();
    }
    // Cleared so that a dead enemy from this stance cannot block the combo of the next one.
    currentAttackTarget = nullptr;
}

bool M::IsPlayingCombat() const { return csm && csm->IsPlayingCombat(); }

// ---------------------------------------------------------------- block

void M::SetMeleeWeapon() {
    if (animatorRef) animatorRef->SetInteger(MeleeWeaponParam, MeleeWeaponValue());
}

void M::OnBlockEnabled() {
    // The weapon value goes in before the blocked flag, so the animator already knows which weapon
    // is held when the block begins.
    SetMeleeWeapon();
    IsBlockEnabled = true;
    if (animatorRef) animatorRef->SetBool(BlockedParam, true);
}

void M::OnBlockDisabled() {
    IsBlockEnabled = false;
    if (animatorRef) animatorRef->SetBool(BlockedParam, false);
    SetMeleeWeapon();
}

// Ends the block without refreshing the animator's weapon value, which OnBlockDisabled does.
void M::TurnBlockOff() {
    IsBlockEnabled = false;
    if (animatorRef) animatorRef->SetBool(BlockedParam, false);
}

// ---------------------------------------------------------------- locomotion

float M::GetCombatState() const { return animatorRef ? animatorRef->GetFloat(combatStateKey_) : 0.f; }

void M::SetCombatLocomotion() {
    if (!animatorRef) return;
    // The damped SetFloat moves the parameter part of the way on each call, so it has to be called
    // frame after frame to reach the target value. UpdateCombatState does this while a target is
    // available.
    animatorRef->SetFloat(combatStateKey_, MeleeWeaponEquiped() ? COMBAT_LOCO_WITH_WEAPON : COMBAT_LOCO,
                          LocomotionDampTime, engine::Time::deltaTime());
}

void M::SetNormalLocomotion() {
    if (!animatorRef) return;
    animatorRef->SetFloat(combatStateKey_, MeleeWeaponEquiped() ? NORMAL_LOCO_WITH_WEAPON : NORMAL_LOCO,
                          LocomotionDampTime, engine::Time::deltaTime());
}

// A player without a character controller stands still.
PlayerState M::MoveState() const { return firstPersonController ? firstPersonController->State() : PlayerState::Idle; }

// A target puts the character in combat locomotion. When the target is lost, an idle character
// keeps its combat pose for a while through BlendToIdle, whereas a walking or running one blends
// to normal right away.
void M::UpdateCombatState() {
    const PlayerState state = MoveState();
    const bool hasTarget = _autoTargetingCS && _autoTargetingCS->IsEnemyTargetAvailable();
    // With this setting on, running counts as breaking off the fight, so the normal pose returns
    // even though a target is still available.
    const bool quickRun = kv_GameData::Instance()->QuickDisengageUsingDPad && state == PlayerState::Running;
    if (hasTarget && !quickRun) {
        SetCombatLocomotion();
        // Makes the next loss of a target go through the idle wait again.
        continueInNormalLoc = false;
        return;
    }
    // While the wait runs the parameter is left alone, which is what holds the combat pose. The
    // target check comes earlier, so a new target still takes effect during the wait.
    if (waitingNormalLoc) return;
    if (state == PlayerState::Idle && !continueInNormalLoc) {
        StartRoutine(BlendToIdle());
    } else if (state == PlayerState::Idle || state == PlayerState::Walking || state == PlayerState::Running ||
               continueInNormalLoc) {
        SetNormalLocomotion();
    }
}

engine::Routine M::BlendToIdle() {
    // Raised before the first suspension, so UpdateCombatState does not start a second wait on the
    // next frame.
    waitingNormalLoc = true;
    continueInNormalLoc = false;
    float elapsed = 0.f;
    // Ends when the time is up or as soon as the character leaves Idle. With a limit of 2 seconds
    // and frames of 0.5, it waits four frames.
    while (MoveState() == PlayerState::Idle && elapsed < IdleCombatPoseSecs) {
        elapsed += engine::Time::deltaTime();
        engine::NextFrame next;
        co_await next;
    }
    waitingNormalLoc = false;
    // Lets an idle character go on to SetNormalLocomotion; without it UpdateCombatState would
    // begin another wait every time.
    continueInNormalLoc = true;
}

// ---------------------------------------------------------------- combat icon

void UpdateCombatIcon::UpdateIcon(GunType gunType) {
    // The button is looked up on this object when the scene did not assign one, and the result is
    // kept for later calls.
    if (!_touchAndHoldButton) _touchAndHoldButton = GetComponent<kv_TouchAndHoldButton>();
    if (!_touchAndHoldButton) {
        engine::Debug::LogError("kv_TouchAndHoldButton is missing!");
        return;
    }
    if (combatButton != CombatButton::Attack) return;
    const auto& rows = kv_GameData::Instance()->weaponAttackCombatIconConfigs;
    const WeaponCombatIconConfig* row = nullptr;
    // The first row for the gun type wins, so a later duplicate has no effect. Without a matching
    // row the present icon stays.
    for (const auto& r : rows)
        if (r.gunType == gunType) {
            row = &r;
            break;
        }
    if (!row) return;
    const CombatButtonSprites& sprites = row->buttonState;
    // A row with all three sprites empty is treated like no row. If at least one is filled, all
    // three are copied, empty ones included.
    if (sprites.normalState.empty() && sprites.pressedState.empty() && sprites.disabledState.empty()) return;
    kv_TouchAndHoldButton::ButtonState state;
    state.normalState = sprites.normalState;
    state.pressedState = sprites.pressedState;
    state.disabledState = sprites.disabledState;
    state.image = _touchAndHoldButton->image ? _touchAndHoldButton->image.get() : GetComponent<engine::Image>();
    // The current state is carried over, so a button that is pressed during the swap stays
    // pressed.
    state.state = _touchAndHoldButton->buttonState.state;
    _touchAndHoldButton->buttonState = state;
    // Applies the unchanged state again so that the button takes up the new sprites.
    _touchAndHoldButton->ChangeButtonState(state.state);
}
