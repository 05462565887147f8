/*
 * Switches a toggle on or off and keeps its group consistent: turning one on makes the group turn
 * the others off, through the same Set, before its own graphic and callback follow. Code and
 * clicks both end in Set, which ignores the group while either side is inactive.
 */
#include "engine/ui/Toggle.h"

#include "engine/Engine.h"
#include "engine/ui/Graphic.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : FindObjectsOfType<Toggle>())
        if (t->group.get() == this && t->enabled()) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool keep = allowSwitchOff;
    // Lifts the rule in Set that would refuse to turn off the last toggle.
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) sendCallback ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
    allowSwitchOff = keep;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* t : Toggles())
        if (t != toggle) sendCallback ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
}

void Toggle::Set(bool value, bool sendCallback) {
    ToggleGroup* g = group.get();
    const bool inGroup = g && g->isActiveAndEnabled() && IsActive();
    // The last toggle on in a group that must keep one on cannot be switched off.
    if (inGroup && !value && isOn_ && !g->allowSwitchOff) {
        bool othersOn = false;
        for (Toggle* t : g->ActiveToggles()) othersOn = othersOn || t != this;
        if (!othersOn) return;
    }
    if (isOn_ == value) return;
    isOn_ = value;
    // isOn_ is already true here, so the toggle being switched off finds another one on and is not
    // refused as the last.
    if (inGroup && value) g->NotifyToggleOn(this, sendCallback);
    ShowGraphic();
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, 0.f, true);
}

void Toggle::Start() { ShowGraphic(); }

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

} // namespace engine
