/*
 * Drives the combat HUD from static events: skill activations, fight mode changes, and entering,
 * leaving, starting and completing a rest. Start builds one TimerButton per skill button, and an
 * activation locks that button and runs a named routine that updates its text and fill until the
 * time is up. The rest button has its own polling routine, which runs while the player is in a
 * resting area and greys the button out when no more rest is needed. IsResting ties the rest
 * events together: it spins the fill and holds back the area-exit handling. Subscriptions last
 * from OnEnable to OnDisable.
 */
#include "player/kv_TouchHelperExtended.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "player/TouchButtons.h"
#include "player/kv_GunManager.h"
#include "player/kv_TouchHelper.h"
#include "player/kv_TouchHelperHooks.h"

kv_TouchHelperExtended::kv_TouchHelperExtended() {
    // OnRestingComplete schedules this method by name through Invoke, so the two strings must
    // match.
    RegisterMethod("LateRestComplete", [this] { LateRestComplete(); });
}

namespace {
template <class T>
engine::Ref<T> OnButton(const engine::Ref<engine::Button>& button) {
    return engine::Ref<T>(button ? button->GetComponent<T>() : nullptr);
}
engine::Ref<engine::Text> TextBelow(const engine::Ref<engine::Button>& button) {
    return engine::Ref<engine::Text>(button ? button->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr);
}
void Show(const engine::Ref<engine::GameObject>& go, bool visible) {
    if (go) go->SetActive(visible);
}
} // namespace

void kv_TouchHelperExtended::Start() {
    if (!Skill_1_Cooldown) Skill_1_Cooldown = OnButton<kv_TouchCoolDown>(Skill_1_Btn);
    if (!Skill_2_Cooldown) Skill_2_Cooldown = OnButton<kv_TouchCoolDown>(Skill_2_Btn);
    if (!Skill_1_Weapon_Cooldown) Skill_1_Weapon_Cooldown = OnButton<kv_TouchCoolDown>(Skill_1_Weapon_Btn);
    if (!Skill_2_Weapon_Cooldown) Skill_2_Weapon_Cooldown = OnButton<kv_TouchCoolDown>(Skill_2_Weapon_Btn);
    // The cool-downs and timer texts must be resolved before TimerButtons is built below, because
    // make copies the references into each entry.
    Skill_1_Timer = TextBelow(Skill_1_Btn);
    Skill_2_Timer = TextBelow(Skill_2_Btn);
    Skill_1_Weapon_Timer = TextBelow(Skill_1_Weapon_Btn);
    Skill_2_Weapon_Timer = TextBelow(Skill_2_Weapon_Btn);

    auto make = [](AttackName name, const engine::Ref<engine::Button>& button, const engine::Ref<kv_TouchCoolDown>& coolDown,
                   const engine::Ref<engine::Text>& timer, const engine::Ref<engine::Image>& fill) {
        TimerButton b;
        b.attackName = name;
        b.button = button;
        b.touchCoolDown = coolDown;
        b.timerText = timer;
        b.fill = fill;
        if (fill)
            if (engine::Transform* parent = fill->transform()->parent()) {
                b.circle_BG = engine::Ref<engine::GameObject>(parent->gameObject());
                // The ring around the fill starts hidden; ActivateButton shows it and
                // FinishCoolDown hides it again.
                b.circle_BG->SetActive(false);
            }
        return b;
    };
    // An entry's position here is its identity: it names the routine and is how the running
    // sequence finds its button. Entries must not be reordered while a cool-down runs.
    TimerButtons = {make(AttackName::Skill_1, Skill_1_Btn, Skill_1_Cooldown, Skill_1_Timer, Skill_1_Fill),
                    make(AttackName::Skill_2, Skill_2_Btn, Skill_2_Cooldown, Skill_2_Timer, Skill_2_Fill),
                    make(AttackName::Skill_1_Weapon, Skill_1_Weapon_Btn, Skill_1_Weapon_Cooldown, Skill_1_Weapon_Timer,
                         Skill_1_Weapon_Fill),
                    make(AttackName::Skill_2_Weapon, Skill_2_Weapon_Btn, Skill_2_Weapon_Cooldown, Skill_2_Weapon_Timer,
                         Skill_2_Weapon_Fill)};
    // Sets the icons to bare hands at once, matching the set the hub shows on spawn, without
    // waiting for a mode event.
    OnGameModeChange(true);
}

// A skill event that arrives before Start finds TimerButtons empty and does nothing.
void kv_TouchHelperExtended::OnEnable() {
    kv_TouchHelper::OnGameModeChange.Add({this, &kv_TouchHelperExtended::OnGameModeChange});
    RestingAreaEvents::OnAreaEnter.Add({this, &kv_TouchHelperExtended::EnableRestingInput});
    RestingAreaEvents::OnAreaExit.Add({this, &kv_TouchHelperExtended::DisableRestingInput});
    RestingEvents::OnRestingStarted.Add({this, &kv_TouchHelperExtended::OnRestingStart});
    RestingEvents::OnRestingCompleted.Add({this, &kv_TouchHelperExtended::OnRestingComplete});
    SkillActivationEvents::Skill1Activated.Add({this, &kv_TouchHelperExtended::OnSkill1Activated});
    SkillActivationEvents::Skill2Activated.Add({this, &kv_TouchHelperExtended::OnSkill2Activated});
    SkillActivationEvents::Skill1WeaponActivated.Add({this, &kv_TouchHelperExtended::OnSkill1WeaponActivated});
    SkillActivationEvents::Skill2WeaponActivated.Add({this, &kv_TouchHelperExtended::OnSkill2WeaponActivated});
}

void kv_TouchHelperExtended::OnDisable() {
    kv_TouchHelper::OnGameModeChange.Remove({this, &kv_TouchHelperExtended::OnGameModeChange});
    RestingAreaEvents::OnAreaEnter.Remove({this, &kv_TouchHelperExtended::EnableRestingInput});
    RestingAreaEvents::OnAreaExit.Remove({this, &kv_TouchHelperExtended::DisableRestingInput});
    RestingEvents::OnRestingStarted.Remove({this, &kv_TouchHelperExtended::OnRestingStart});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_TouchHelperExtended::OnRestingComplete});
    SkillActivationEvents::Skill1Activated.Remove({this, &kv_TouchHelperExtended::OnSkill1Activated});
    SkillActivationEvents::Skill2Activated.Remove({this, &kv_TouchHelperExtended::OnSkill2Activated});
    SkillActivationEvents::Skill1WeaponActivated.Remove({this, &kv_TouchHelperExtended::OnSkill1WeaponActivated});
    SkillActivationEvents::Skill2WeaponActivated.Remove({this, &kv_TouchHelperExtended::OnSkill2WeaponActivated});
    // Switching off stops the cool-down sequences; their buttons must not stay locked.
    for (TimerButton& btn : TimerButtons)
        if (btn.isTimerRunning) FinishCoolDown(btn);
}

void kv_TouchHelperExtended::Update() {
    // Uses scaled frame time, unlike the cool-downs. At 60 frames per second the fill turns by
    // about -8.3 degrees a frame.
    if (IsResting && RestButtonFill)
        RestButtonFill->transform()->Rotate(glm::vec3(0.f, 0.f, RestFillDegreesPerSecond * engine::Time::deltaTime()));
}

// ---------------------------------------------------------------- mode icons

void kv_TouchHelperExtended::OnGameModeChange(bool isHandCombat) {
    Show(WeaponInventory, !isHandCombat);
    Show(HandIcon, !isHandCombat);
    Show(MeleeIcon, isHandCombat);
    if (isHandCombat && MeleeIcon)
        if (auto* button = MeleeIcon->GetComponent<engine::Button>()) {
            const kv_GunManager* guns = kv_TouchHelper::LocalGunManager();
            // Switching to a weapon makes sense only with one in the loadout, so the icon is
            // greyed out when the loadout is empty or no gun manager is found. This is evaluated
            // on a mode change, not when the loadout itself changes.
            button->interactable = guns && !guns->CustomLoadoutWeapons.empty();
        }
}

void kv_TouchHelperExtended::ActivateJoyStickControls(bool status) { Show(JoystickControls, status); }

// ---------------------------------------------------------------- skill cool-downs

void kv_TouchHelperExtended::OnSkill1Activated() { ActivateSkill(AttackName::Skill_1); }
void kv_TouchHelperExtended::OnSkill2Activated() { ActivateSkill(AttackName::Skill_2); }
void kv_TouchHelperExtended::OnSkill1WeaponActivated() { ActivateSkill(AttackName::Skill_1_Weapon); }
void kv_TouchHelperExtended::OnSkill2WeaponActivated() { ActivateSkill(AttackName::Skill_2_Weapon); }

void kv_TouchHelperExtended::ActivateSkill(AttackName attackName) {
    for (TimerButton& btn : TimerButtons)
        if (btn.attackName == attackName) ActivateButton(btn);
}

// A separate name per index lets the four cool-downs run side by side.
std::string kv_TouchHelperExtended::RoutineNameOf(size_t index) { return "SkillCoolDown" + std::to_string(index); }

void kv_TouchHelperExtended::ActivateButton(TimerButton& btn) {
    // The desktop skill key raises the activation every frame it is held; one display is enough.
    if (btn.isTimerRunning) return;
    // The index is derived from the entry's address, so btn must refer to an element of
    // TimerButtons itself, not to a copy.
    const size_t index = static_cast<size_t>(&btn - TimerButtons.data());
    if (index >= TimerButtons.size()) return;
    if (btn.button) btn.button->interactable = false;
    if (btn.timerText) btn.timerText->SetEnabled(true);
    // The flag and the locked button are set before the sequence starts, because a sequence with
    // no time to count goes straight to FinishCoolDown, which undoes them.
    btn.isTimerRunning = true;
    Show(btn.circle_BG, true);
    StartRoutine(RoutineNameOf(index), CoolDownSequence(index));
}

std::string kv_TouchHelperExtended::FormatRemaining(float seconds) {
    // Examples: 9.6 shows "10", 2.5 shows "3" and 0.4 shows nothing, so the text goes blank for
    // the last part of a second while the button is still locked.
    const long whole = std::lround(seconds); // halves away from zero, as the "#" pattern rounds
    return whole == 0 ? std::string() : std::to_string(whole);
}

// Counts down on real time, so a slowed or paused game does not stretch the cool-down.
engine::Routine kv_TouchHelperExtended::CoolDownSequence(size_t index) {
    // A button without a cool-down component gets 0 seconds: the loop is skipped and the button is
    // released straight away.
    const float coolDownTime = TimerButtons[index].touchCoolDown ? TimerButtons[index].touchCoolDown->coolDownTime : 0.f;
    float remaining = coolDownTime;
    while (remaining > 0.f) {
        // Looked up again on each pass, so no reference into the vector is held across the wait
        // for the next frame.
        TimerButton& btn = TimerButtons[index];
        if (btn.timerText) btn.timerText->text = FormatRemaining(remaining);
        // Fills up as time runs out: with 2.5 of 10 seconds left it is 0.75. The loop is entered
        // only with a positive coolDownTime, so the division is never by zero.
        if (btn.fill) btn.fill->fillAmount = 1.f - remaining / coolDownTime;
        co_await engine::NextFrame{};
        remaining -= engine::Time::unscaledDeltaTime();
    }
    FinishCoolDown(TimerButtons[index]);
}

// Shared by the normal end of a sequence and by OnDisable, which cuts it short. The fill amount is
// left as it is, since the next sequence begins by setting it to 0.
void kv_TouchHelperExtended::FinishCoolDown(TimerButton& btn) {
    if (btn.timerText) btn.timerText->SetEnabled(false);
    btn.isTimerRunning = false;
    Show(btn.circle_BG, false);
    if (btn.button) btn.button->interactable = true;
}

// ---------------------------------------------------------------- rest button

void kv_TouchHelperExtended::SetRestInteractable(bool interactable) {
    if (!RestButton) return;
    if (auto* button = RestButton->GetComponent<engine::Button>()) button->interactable = interactable;
}

void kv_TouchHelperExtended::EnableRestingInput() {
    Show(RestButton, true);
    Show(CombatControls, false);
    // Stopping first keeps a repeated area entry from leaving two status checks running, and the
    // new run resets the notice flag.
    StopRoutine(StatusCheckRoutine);
    StartRoutine(StatusCheckRoutine, CheckHealthAndStaminaStatus());
}

void kv_TouchHelperExtended::DisableRestingInput() {
    // During a rest the exit is ignored, so the rest button stays visible and the combat controls
    // stay hidden. They change back on an exit that arrives once IsResting is false.
    if (IsResting) return;
    Show(RestButton, false);
    Show(CombatControls, true);
    StopRoutine(StatusCheckRoutine);
}

engine::Routine kv_TouchHelperExtended::CheckHealthAndStaminaStatus() {
    co_await engine::NextFrame{};
    fullNoticeShown_ = false;
    InterfaceRef<IRestingSystemState> resting(FindImplementation<IRestingSystemState>());
    while (resting && RestButton && RestButton->activeInHierarchy()) {
        const bool needMoreRest = resting->NeedMoreRest();
        SetRestInteractable(needMoreRest);
        // The button state follows the resting system on every poll, about ten times a second, but
        // the notice is pushed once per run of this routine, even if the need for rest comes and
        // goes.
        if (!needMoreRest && !fullNoticeShown_) {
            fullNoticeShown_ = true;
            if (IHudNotificationBar* bar = FindImplementation<IHudNotificationBar>())
                bar->PushNotification(HealthFullNotice, false);
        }
        co_await engine::WaitForSeconds{0.1f};
    }
    // No resting system (or it is gone), or the button was hidden: leave the button usable.
    SetRestInteractable(true);
}

void kv_TouchHelperExtended::OnRestingStart() {
    Show(MoveControls, false);
    Show(WeaponInventory, false);
    Show(JoystickControls, false);
    IsResting = true;
}

void kv_TouchHelperExtended::OnRestingComplete() {
    // Cleared at once, which stops the spinning fill and lets an area exit through again; the
    // movement controls return two seconds later.
    IsResting = false;
    Invoke("LateRestComplete", 2.f);
}

void kv_TouchHelperExtended::LateRestComplete() {
    StopRoutine(StatusCheckRoutine);
    Show(MoveControls, true);
    Show(JoystickControls, true);
    const kv_GunManager* guns = kv_TouchHelper::LocalGunManager();
    // OnRestingStart hid the inventory whatever the mode. It comes back only when a weapon is in
    // use, so with bare hands or no gun manager it stays hidden.
    if (guns && !guns->IsHandCombat()) Show(WeaponInventory, true);
}
