/*
 * Charges and regenerates the stamina held in a kv_StaminaComponent and shows it on the HUD.
 * Attacks, stance changes and blocks subtract their costs as they happen, while Update applies a
 * rate chosen from the controller's state. Elapsed time comes from the match clock, as the
 * difference to lastRecordedTime, so that reading must be renewed after each step. Some charges
 * may leave the value out of range until SetStaminaToBounds runs.
 */
#include "player/kv_StaminaManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatStanceManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/settings/kv_GameData.h"
#include "player/PlayerHooks.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerNetwork.h"
#include "player/kv_StaminaComponent.h"

using namespace Velqo::Framework::Combat;

namespace {
// Stream output drops trailing zeros: 100 gives "100", where std::to_string would give
// "100.000000".
std::string Number(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

// set-up

void kv_StaminaManager::Awake() {
    engine::GameObject* root = transform()->root()->gameObject();
    if (auto* stances = root->GetComponentInChildren<CombatStanceManager>(true)) stanceHolder = stances->GetStanceHolder();
    cae = root->GetComponentInChildren<CombatAnimEventSystem>(true);
    if (!staminaComponent) staminaComponent = gameObject()->GetComponentInParent<kv_StaminaComponent>();
    if (!staminaComponent) staminaComponent = root->GetComponentInChildren<kv_StaminaComponent>(true);
}

void kv_StaminaManager::OnEnable() {
    if (!stanceHolder) engine::Debug::LogError("StanceHolder In Stamina Manager is Null");
    // Heard for the character's whole life; enabling again must not charge twice.
    if (subscribed_ || !cae) return;
    // Set only once cae exists, so an enable without it leaves a later one free to subscribe.
    subscribed_ = true;
    cae->OnCombatStanceAnimationChange.Add({this, &kv_StaminaManager::OnCombatStanceAnimationChange});
}

void kv_StaminaManager::Start() {
    matchTimeManager = kv_MatchTimeManager::Instance();
    playerController = gameObject()->GetComponentInParent<kv_FirstPersonController>();
    networkControllerForFpsState = gameObject()->GetComponentInParent<kv_PlayerNetwork>();
    kv_GameManager* gm = kv_GameManager::Instance();
    // The tutorial replaces the component's value with 70% of the maximum, for example 70 of 100.
    if (gm && gm->ShowTutorial && PlayerHooks::PlayerHud()) SetStamina(0.7f * maximumPossibleStamina);
    UpdateUI();
    // Without campfire resting one setting drives both rates, moving at half of standing: 4 units
    // give 4 and 2 per second.
    if (kv_GameData* data = kv_GameData::Instance(); data && !data->CampfireRestingMechanic) {
        staminaIncreaseRateWhenIdlePerSecond = data->UnitsToRegenHealthAndStamina;
        _staminaIncreaseRateWhileMovingIdlePerSecond = data->UnitsToRegenHealthAndStamina / 2.f;
    }
    // The clock counts down from the round's length; starting from its reading now keeps the
    // first step from seeing the whole round as elapsed.
    lastRecordedTime = CurrentClock();
}

float kv_StaminaManager::Stamina() const { return staminaComponent ? staminaComponent->Stamina : 0.f; }

void kv_StaminaManager::SetStamina(float value) {
    if (staminaComponent) staminaComponent->Stamina = value;
}

// costs

bool kv_StaminaManager::HasEnoughStaminaToPlay(float staminCost) const {
    // A cost equal to the remaining stamina is still affordable, and either switch makes every
    // cost so.
    return DisableStaminaCompletely || DisableStaminaForAttackOnly || staminCost <= Stamina();
}

void kv_StaminaManager::ChargeBlockStamina(float stamina) {
    // Only an empty bar stops the charge. A block dearer than what is left still goes through: 5
    // minus 8 leaves -3 until the next clamp.
    if (DisableStaminaCompletely || Stamina() <= 0.f) return;
    SetStamina(Stamina() - stamina);
}

void kv_StaminaManager::UpdateStaminaOnBlock(float stamina) { ChargeBlockStamina(StaminaReductionAdjuster + stamina); }

void kv_StaminaManager::UpdateStaminaCost(float stamina) {
    if (!DisableStaminaCompletely) SetStamina(Stamina() - stamina);
}

void kv_StaminaManager::OnCombatStanceAnimationChange(const ICombatStance* stance) {
    // The cast gives null for a null stance or one that is no attack, and those cost nothing.
    const auto* attack = dynamic_cast<const CombatAttackStance*>(stance);
    if (!attack || DisableStaminaForAttackOnly || DisableStaminaCompletely) return;
    // Not clamped here: the next regeneration step clamps.
    SetStamina(Stamina() - attack->StaminaCost());
}

void kv_StaminaManager::OnAttackStart(AttackName attackName) {
    if (DisableStaminaCompletely) return;
    float cost = 0.f;
    switch (attackName) {
    case AttackName::Tap: cost = staminaCostForTapAction; break;
    case AttackName::TapHold: cost = staminaCostForHoldAction; break;
    case AttackName::Skill_1: cost = staminaCostForSpecialAction_1; break;
    case AttackName::Skill_2: cost = staminaCostForSpecialAction_2; break;
    case AttackName::Evade: cost = staminaCostForEvadeAciton; break;
    case AttackName::Tap_Weapon: cost = staminaCostForTapWeaponAction; break;
    case AttackName::TapHold_Weapon: cost = staminaCostForHoldWeaponAction; break;
    case AttackName::Skill_1_Weapon: cost = staminaCostForSpecialWeaponAction_1; break;
    case AttackName::Skill_2_Weapon: cost = staminaCostForSpecialWeaponAction_2; break;
    case AttackName::Evade_Weapon: cost = staminaCostForEvadeWeaponAciton; break;
    // Other attacks cost 0 but still pass through the clamp and HUD refresh below.
    default: break;
    }
    SetStamina(Stamina() - cost);
    SetStaminaToBounds();
}

// regeneration

float kv_StaminaManager::CurrentClock() const {
    const kv_MatchTimeManager* timer = matchTimeManager.get();
    // Without a timer the last reading comes back, so elapsed time is zero and both rates stand
    // still.
    return timer ? timer->CurrentTime : lastRecordedTime;
}

// The clock falls, so the earlier reading is the larger: 120 then 119.5 gives 0.5 s. A clock that
// jumps up counts as no time.
float kv_StaminaManager::ElapsedTime() const { return std::max(0.f, lastRecordedTime - CurrentClock()); }

void kv_StaminaManager::IncreaseStaminaWithRate(float rate) {
    const float elapsed = ElapsedTime();
    if (DisableStaminaCompletely || elapsed <= 0.f) return;
    SetStamina(Stamina() + elapsed * rate);
    SetStaminaToBounds();
}

void kv_StaminaManager::DecreaseStaminaWithRate(float rate) {
    const float elapsed = ElapsedTime();
    // A drain is a cost too: the switch that turns stamina off stops it as well.
    if (DisableStaminaCompletely || elapsed <= 0.f) return;
    SetStamina(Stamina() - elapsed * rate);
    SetStaminaToBounds();
}

void kv_StaminaManager::Update() {
    // Waits for the match to be Playing once; later match states are not checked again.
    if (!isInitialized) {
        kv_GameManager* gm = kv_GameManager::Instance();
        if (!gm || gm->GameMatchState != MatchState::Playing) return;
        isInitialized = true;
    }
    Regenerate();
    // Must follow Regenerate: renewed before it, every elapsed time would be zero.
    lastRecordedTime = CurrentClock();
}

void kv_StaminaManager::Regenerate() {
    const kv_FirstPersonController* controller = playerController.get();
    if (!controller) return;
    const kv_PlayerNetwork* sync = networkControllerForFpsState.get();
    // A missing network component counts as idle; otherwise firing, reloading or aiming holds back
    // recovery wherever this is tested.
    const bool networkIdle = !sync || sync->FPState == PlayerFPState::Idle;
    kv_GameData* data = kv_GameData::Instance();
    const bool campfire = !data || data->CampfireRestingMechanic;
    // Running drains stamina only with campfire resting; without it, running recovers at the
    // moving rate and the Resting state gives nothing.
    switch (controller->State()) {
    case PlayerState::Idle:
        if (networkIdle) IncreaseStaminaWithRate(staminaIncreaseRateWhenIdlePerSecond);
        break;
    case PlayerState::Walking:
        if (!campfire)
            IncreaseStaminaWithRate(_staminaIncreaseRateWhileMovingIdlePerSecond);
        else if (networkIdle)
            IncreaseStaminaWithRate(staminaIncreaseRateWhenIdlePerSecond);
        break;
    case PlayerState::Running:
        if (campfire)
            DecreaseStaminaWithRate(staminaDecreaseRateWhenPlayerIsRunningPerSecond);
        else
            IncreaseStaminaWithRate(_staminaIncreaseRateWhileMovingIdlePerSecond);
        break;
    case PlayerState::Resting:
        if (campfire) IncreaseStaminaWithRate(staminaIncreaseRateWhenRestingPerSecond);
        break;
    default: break;
    }
}

void kv_StaminaManager::SetStaminaToBounds() {
    // std::clamp needs the minimum to be no greater than the maximum.
    float value = std::clamp(Stamina(), minimumPossibleStamina, maximumPossibleStamina);
    // In debug mode a value under 15% of the span refills: with bounds 0 and 100, 10 becomes 100
    // while 20 stays.
    if (debugStamina && value < 0.15f * (maximumPossibleStamina - minimumPossibleStamina)) value = maximumPossibleStamina;
    SetStamina(value);
    UpdateUI();
}

void kv_StaminaManager::UpdateUI() {
    const float fraction = maximumPossibleStamina > 0.f ? Stamina() / maximumPossibleStamina : 0.f;
    CurColor = StaminaColorGradient.Evaluate(fraction);
    IPlayerHud* hud = PlayerHooks::PlayerHud();
    if (!hud) return;
    // The maximum's text is rebuilt only when its bits change; comparing bits lets even a NaN
    // match itself. The flag covers the first call.
    if (!maxTextSet_ || std::bit_cast<std::uint32_t>(maxTextOf_) != std::bit_cast<std::uint32_t>(maximumPossibleStamina)) {
        maxText_ = Number(maximumPossibleStamina);
        maxTextOf_ = maximumPossibleStamina;
        maxTextSet_ = true;
    }
    // Rounded down, so 49.9 of 100 reads 49.
    const std::string text = std::to_string(static_cast<int>(std::floor(Stamina()))) + "<size=12>/" + maxText_ + "</size>";
    hud->SetStamina(Stamina(), maximumPossibleStamina, text, CurColor);
    // The limit itself counts as low: with an alert at 25, 25 of 100 already triggers it.
    hud->SetLowStamina(LowStaminaAlertPercent >= fraction * 100.f);
}
