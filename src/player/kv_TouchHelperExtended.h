#pragma once
// The combat HUD beside the touch hub: the skill buttons' cool-down displays, the
// bare-hands / weapon toggle icons and the camp-fire rest button.
#include <string>
#include <vector>

#include "combat/AttackName.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

class kv_TouchAndHoldButton;
class kv_TouchCoolDown;

// One skill button with its cool-down display.
struct TimerButton {
    AttackName attackName = AttackName::None;
    engine::Ref<engine::Button> button;
    engine::Ref<kv_TouchCoolDown> touchCoolDown;
    engine::Ref<engine::Text> timerText;
    engine::Ref<engine::Image> fill;
    bool isTimerRunning = false;
    engine::Ref<engine::GameObject> circle_BG; // the fill's parent, shown while the cool-down runs
};

class kv_TouchHelperExtended : public engine::Component {
public:
    engine::Ref<engine::Button> Evade_Btn;
    engine::Ref<kv_TouchAndHoldButton> Attack_Btn;
    engine::Ref<kv_TouchAndHoldButton> WeaponAttack_Btn;
    engine::Ref<engine::Button> Skill_1_Btn;
    engine::Ref<engine::Image> Skill_1_Fill;
    engine::Ref<engine::Button> Skill_2_Btn;
    engine::Ref<engine::Image> Skill_2_Fill;
    engine::Ref<engine::Button> Skill_1_Weapon_Btn;
    engine::Ref<engine::Image> Skill_1_Weapon_Fill;
    engine::Ref<engine::Button> Skill_2_Weapon_Btn;
    engine::Ref<engine::Image> Skill_2_Weapon_Fill;
    engine::Ref<engine::GameObject> RestButton;
    engine::Ref<engine::GameObject> MoveControls;
    engine::Ref<engine::GameObject> CombatControls;
    engine::Ref<engine::GameObject> WeaponInventory;
    engine::Ref<engine::GameObject> HandIcon;
    engine::Ref<engine::GameObject> MeleeIcon;
    engine::Ref<engine::GameObject> RestButtonFill;
    engine::Ref<engine::GameObject> JoystickControls;
    // Taken from the skill buttons when not set.
    engine::Ref<kv_TouchCoolDown> Skill_1_Cooldown;
    engine::Ref<kv_TouchCoolDown> Skill_2_Cooldown;
    engine::Ref<kv_TouchCoolDown> Skill_1_Weapon_Cooldown;
    engine::Ref<kv_TouchCoolDown> Skill_2_Weapon_Cooldown;
    // Found among the skill buttons' children.
    engine::Ref<engine::Text> Skill_1_Timer;
    engine::Ref<engine::Text> Skill_2_Timer;
    engine::Ref<engine::Text> Skill_1_Weapon_Timer;
    engine::Ref<engine::Text> Skill_2_Weapon_Timer;
    bool IsResting = false;
    // Skill 1, skill 2, weapon skill 1, weapon skill 2.
    std::vector<TimerButton> TimerButtons;

    static constexpr const char* StatusCheckRoutine = "CheckHealthAndStaminaStatus";
    static constexpr const char* HealthFullNotice = "HEALTH IS ALREADY FULL";
    static constexpr float RestFillDegreesPerSecond = -500.f;

    kv_TouchHelperExtended();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Mode icons; true: bare hands.
    void OnGameModeChange(bool isHandCombat);
    // Rest input (the resting system's events).
    void EnableRestingInput();
    void DisableRestingInput();
    void OnRestingStart();
    void OnRestingComplete();
    void LateRestComplete();
    // Starts a skill button's cool-down; ignored while that cool-down runs.
    void ActivateButton(TimerButton& btn);
    void ActivateJoyStickControls(bool status);
    void OnSkill1Activated();
    void OnSkill2Activated();
    void OnSkill1WeaponActivated();
    void OnSkill2WeaponActivated();

    // The whole seconds a cool-down display shows ("#": rounded, nothing for 0).
    static std::string FormatRemaining(float seconds);

private:
    engine::Routine CheckHealthAndStaminaStatus();
    engine::Routine CoolDownSequence(size_t index);
    void ActivateSkill(AttackName attackName);
    void FinishCoolDown(TimerButton& btn);
    void SetRestInteractable(bool interactable);
    static std::string RoutineNameOf(size_t index);

    bool fullNoticeShown_ = false; // once per camp-area entry
};
