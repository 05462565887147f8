/*
 * Lets a debug menu show and change the local player's health and stamina settings through twelve
 * sliders. One table ties each slider's object name to its handler and, where it applies, to the
 * stamina member it edits; the slider array uses the same order, so a table index identifies a
 * slider everywhere. Opening the menu copies the player's values into the sliders, and moving a
 * slider writes back through its handler. The player's components are looked up on each use, and
 * nothing happens while there is no local player.
 */
#include "frontend/devtools/DebugHealthStaminaManager.h"

#include <cstring>

#include "framework/match/kv_GameManager.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_StaminaManager.h"

namespace {

using Handler = void (DebugHealthStaminaManager::*)(float);
using StaminaValue = float kv_StaminaManager::*;

// One row for each slider. The handlers and FillSliders address rows by fixed number, so a row
// inserted or moved means changing those numbers as well. Rows 0 to 2 have a null stamina member;
// from row 3 on it must be set, because FillSliders reads through it without a check.
struct SliderEntry {
    const char* objectName;
    const char* method;
    Handler handler;
    StaminaValue stamina; // the stamina manager's value the slider shows and sets; null for the others
};

using M = DebugHealthStaminaManager;
using S = kv_StaminaManager;
// In slider order; the first four have their own rules.
constexpr SliderEntry kSliders[DebugHealthStaminaManager::SliderCount] = {
    {"HealthSlider", "OnDebugHeathUpdate", &M::OnDebugHeathUpdate, nullptr},
    {"StaminaSlider", "OnDebugStaminaUpdate", &M::OnDebugStaminaUpdate, nullptr},
    {"HealthRegenRateSlider", "OnDebugHealthRegenRateUpdate", &M::OnDebugHealthRegenRateUpdate, nullptr},
    {"StaminaRegenRateSlider", "OnDebugStaminaRegenRateUpdate", &M::OnDebugStaminaRegenRateUpdate,
     &S::staminaIncreaseRateWhenIdlePerSecond},
    {"StaminaTapActionSlider", "OnDebugTapUpdate", &M::OnDebugTapUpdate, &S::staminaCostForTapAction},
    {"StaminaTapWeaponActionSlider", "OnDebugTapWeaponUpdate", &M::OnDebugTapWeaponUpdate,
     &S::staminaCostForTapWeaponAction},
    {"StaminaHoldActionSlider", "OnDebugHoldUpdate", &M::OnDebugHoldUpdate, &S::staminaCostForHoldAction},
    {"StaminaHoldWeaponActionSlider", "OnDebugHoldWeaponUpdate", &M::OnDebugHoldWeaponUpdate,
     &S::staminaCostForHoldWeaponAction},
    {"StaminaSkill1ActionSlider", "OnDebugSkill1Update", &M::OnDebugSkill1Update, &S::staminaCostForSpecialAction_1},
    {"StaminaSkill1WeaponActionSlider", "OnDebugSkill1WeaponUpdate", &M::OnDebugSkill1WeaponUpdate,
     &S::staminaCostForSpecialWeaponAction_1},
    {"StaminaSkill2ActionSlider", "OnDebugSkill2Update", &M::OnDebugSkill2Update, &S::staminaCostForSpecialAction_2},
    {"StaminaSkill2WeaponActionSlider", "OnDebugSkill2WeaponUpdate", &M::OnDebugSkill2WeaponUpdate,
     &S::staminaCostForSpecialWeaponAction_2},
};

} // namespace

// Registers each handler under its method name, so it can be called by name as well as by the
// listener that FindParts adds. The handler is copied into the lambda, and the first argument is
// read as a float.
DebugHealthStaminaManager::DebugHealthStaminaManager() {
    RegisterMethod("ToggleDebugMenu", [this] { ToggleDebugMenu(); });
    for (const SliderEntry& entry : kSliders)
        RegisterMethod(entry.method, [this, handler = entry.handler](const engine::MethodArgs& a) {
            (this->*handler)(engine::MethodArg<float>(a, 0));
        });
}

// The parts are found before the menu is hidden.
void DebugHealthStaminaManager::Start() {
    FindParts();
    if (contentHolder) contentHolder->SetActive(false);
}

// Searches once, matching children by object name with inactive ones included, since the menu is
// normally hidden. A part missing at that time is not looked for again.
void DebugHealthStaminaManager::FindParts() {
    if (found_) return;
    found_ = true;
    for (engine::Transform* t : gameObject()->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->name == ContentHolderName && !contentHolder) contentHolder = t->gameObject();
    // The first slider with a given name wins. The empty-slot test also ensures that a handler is
    // attached to just one slider.
    for (engine::Slider* slider : gameObject()->GetComponentsInChildren<engine::Slider>(true))
        for (size_t i = 0; i < SliderCount; ++i)
            if (!sliders_[i] && slider->gameObject()->name == kSliders[i].objectName) {
                sliders_[i] = slider;
                slider->onValueChanged.AddListener(this, kSliders[i].handler);
            }
}

// Null both for a name outside the table and for a listed slider that was not found.
engine::Slider* DebugHealthStaminaManager::SliderNamed(const char* name) const {
    for (size_t i = 0; i < SliderCount; ++i)
        if (std::strcmp(kSliders[i].objectName, name) == 0) return sliders_[i].get();
    return nullptr;
}

// Looked up each time rather than stored, so a replaced player object is picked up. Null without a
// game manager, a player or the component; inactive children are searched too.
kv_PlayerHealthManager* DebugHealthStaminaManager::PlayerHealth() {
    const kv_GameManager* gm = kv_GameManager::Instance();
    engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
    return player ? player->GetComponentInChildren<kv_PlayerHealthManager>(true) : nullptr;
}

kv_StaminaManager* DebugHealthStaminaManager::PlayerStamina() {
    const kv_GameManager* gm = kv_GameManager::Instance();
    engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
    return player ? player->GetComponentInChildren<kv_StaminaManager>(true) : nullptr;
}

// `slider` is a table row and must be 3 or more, as the earlier rows have no member to write
// through. Without a player the value is dropped.
void DebugHealthStaminaManager::SetStaminaValue(size_t slider, float value) {
    if (kv_StaminaManager* stamina = PlayerStamina()) stamina->*kSliders[slider].stamina = value;
}

// Calls FindParts itself because the toggle may come before Start has run. The sliders are filled
// only on opening, before the menu becomes visible, so it never shows values from the last time.
void DebugHealthStaminaManager::ToggleDebugMenu() {
    FindParts();
    if (!contentHolder) return;
    const bool open = !contentHolder->activeSelf();
    if (open) FillSliders();
    contentHolder->SetActive(open);
}

// Sets every slider without notifying; otherwise filling the menu would call the handlers and
// write the values back to the player. Health and stamina are handled separately, so one missing
// component does not stop the other's sliders from being filled.
void DebugHealthStaminaManager::FillSliders() {
    if (const kv_PlayerHealthManager* health = PlayerHealth()) {
        if (engine::Slider* s = sliders_[0].get()) {
            // The range is taken from the player before the value, so the handle sits on the
            // player's own scale: 50 of a maximum of 200 shows as a quarter when the minimum is 0.
            s->maxValue = health->maxHealth;
            s->SetValueWithoutNotify(health->health);
        }
        if (engine::Slider* s = sliders_[2].get()) s->SetValueWithoutNotify(Pinned(health->RegenerationSpeed));
    }
    const kv_StaminaManager* stamina = PlayerStamina();
    if (!stamina) return;
    if (engine::Slider* s = sliders_[1].get()) {
        s->minValue = stamina->minimumPossibleStamina;
        s->maxValue = stamina->maximumPossibleStamina;
        s->SetValueWithoutNotify(stamina->Stamina());
    }
    // Starts at row 3, the first with a stamina member; rows 0 to 2 were filled by hand above.
    for (size_t i = 3; i < SliderCount; ++i)
        if (engine::Slider* s = sliders_[i].get()) s->SetValueWithoutNotify(stamina->*kSliders[i].stamina);
}

// The value is written directly, so UpdateUI follows to bring the display into line with it.
void DebugHealthStaminaManager::OnDebugHeathUpdate(float value) {
    if (kv_PlayerHealthManager* health = PlayerHealth()) {
        health->health = Pinned(value);
        health->UpdateUI();
    }
}

// Goes through SetStamina rather than writing a member, then refreshes the display as the health
// handler does.
void DebugHealthStaminaManager::OnDebugStaminaUpdate(float value) {
    if (kv_StaminaManager* stamina = PlayerStamina()) {
        stamina->SetStamina(Pinned(value));
        stamina->UpdateUI();
    }
}

void DebugHealthStaminaManager::OnDebugHealthRegenRateUpdate(float value) {
    if (kv_PlayerHealthManager* health = PlayerHealth()) health->RegenerationSpeed = Pinned(value);
}

// The numbers passed from here on are rows of kSliders: 3 is the idle regeneration rate, and 4 to
// 11 are the action costs.
void DebugHealthStaminaManager::OnDebugStaminaRegenRateUpdate(float value) {
    SetStaminaValue(3, Pinned(value));
}
// The eight cost handlers pass the slider's value on unchanged, unlike the handlers above, which
// put it through Pinned first.
void DebugHealthStaminaManager::OnDebugTapUpdate(float value) { SetStaminaValue(4, value); }
void DebugHealthStaminaManager::OnDebugTapWeaponUpdate(float value) { SetStaminaValue(5, value); }
void DebugHealthStaminaManager::OnDebugHoldUpdate(float value) { SetStaminaValue(6, value); }
void DebugHealthStaminaManager::OnDebugHoldWeaponUpdate(float value) { SetStaminaValue(7, value); }
void DebugHealthStaminaManager::OnDebugSkill1Update(float value) { SetStaminaValue(8, value); }
void DebugHealthStaminaManager::OnDebugSkill1WeaponUpdate(float value) { SetStaminaValue(9, value); }
void DebugHealthStaminaManager::OnDebugSkill2Update(float value) { SetStaminaValue(10, value); }
void DebugHealthStaminaManager::OnDebugSkill2WeaponUpdate(float value) { SetStaminaValue(11, value); }
