#pragma once
// Charges the player's stamina for attack steps and blocks, regenerates it over match-clock
// time by what the character is doing, keeps it within its bounds and draws the stamina HUD.
// The melee controller asks it before an attack whether enough is left.
#include <memory>
#include <string>

#include "combat/AttackName.h"
#include "combat/CombatStance.h"
#include "combat/FighterRoles.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "framework/settings/SettingsRecords.h"

namespace Velqo::Framework::Combat {
class CombatAnimEventSystem;
}
class kv_FirstPersonController;
class kv_MatchTimeManager;
class kv_PlayerNetwork;
class kv_StaminaComponent;

class kv_StaminaManager : public engine::Component, public Velqo::Framework::Combat::IBlockStaminaCharge {
public:
    engine::Ref<kv_StaminaComponent> staminaComponent;
    float staminaThresholdForMaximumDamage = 50.f;
    float staminaIncreaseRateWhenIdlePerSecond = 0.5f;
    float staminaDecreaseRateWhenPlayerIsWalkingPerSecond = 0.f;
    float staminaDecreaseRateWhenPlayerIsRunningPerSecond = 0.f;
    float staminaIncreaseRateWhenRestingPerSecond = 2.f;
    float staminaCostForTapAction = 5.f;
    float staminaCostForTapWeaponAction = 10.f;
    float staminaCostForHoldAction = 15.f;
    float staminaCostForHoldWeaponAction = 25.f;
    float staminaCostForSpecialAction_1 = 30.f;
    float staminaCostForSpecialWeaponAction_1 = 45.f;
    float staminaCostForSpecialAction_2 = 50.f;
    float staminaCostForSpecialWeaponAction_2 = 70.f;
    float staminaCostForEvadeAciton = 0.f;
    float staminaCostForEvadeWeaponAciton = 0.f;
    float minimumPossibleStamina = 0.f;
    float maximumPossibleStamina = 100.f;
    bool debugStamina = false;
    engine::Ref<kv_MatchTimeManager> matchTimeManager;
    bool isInitialized = false;
    float lastRecordedTime = 0.f;
    engine::Ref<kv_FirstPersonController> playerController;
    engine::Ref<kv_PlayerNetwork> networkControllerForFpsState;
    engine::Color CurColor = engine::Color::black();
    ColorGradient StaminaColorGradient;
    float LowStaminaAlertPercent = 10.f;
    float StaminaReductionAdjuster = 3.f;
    bool DisableStaminaCompletely = false;
    bool DisableStaminaForAttackOnly = false;
    std::shared_ptr<const Velqo::Framework::Combat::CombatStanceHolder> stanceHolder;
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> cae;
    float _staminaIncreaseRateWhileMovingIdlePerSecond = 2.f;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    bool HasEnoughStaminaToPlay(float staminCost) const;
    // A blocked hit: its damage plus the adjuster, only while some stamina is left; not clamped.
    void UpdateStaminaOnBlock(float stamina);
    void UpdateStaminaCost(float stamina);
    // The per-action cost table; offered for bindings.
    void OnAttackStart(AttackName attackName);
    void IncreaseStaminaWithRate(float rate);
    void DecreaseStaminaWithRate(float rate);
    void SetStaminaToBounds();
    void UpdateUI();

    float Stamina() const;
    void SetStamina(float value);

    // The damage facade's block charge, its adjuster already added.
    void ChargeBlockStamina(float stamina) override;

private:
    void OnCombatStanceAnimationChange(const Velqo::Framework::Combat::ICombatStance* stance);
    // Match-clock seconds since the last frame; the clock counts down. 0 when none passed.
    float ElapsedTime() const;
    void Regenerate();
    float CurrentClock() const;

    bool subscribed_ = false;
    // The maximum's text as the stream writes it, kept while the maximum stays the same bits.
    float maxTextOf_ = 0.f;
    bool maxTextSet_ = false;
    std::string maxText_;
};
