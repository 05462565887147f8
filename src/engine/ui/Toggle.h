#pragma once
// An on/off switch, optionally one of a group in which at most one is on (exactly one
// unless the group allows switching all off).
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class Toggle;

class ToggleGroup final : public Component {
public:
    bool allowSwitchOff = false;

    // Active, enabled toggles of the group, in scene order.
    std::vector<Toggle*> Toggles() const;
    std::vector<Toggle*> ActiveToggles() const; // those that are on
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    void SetAllTogglesOff(bool sendCallback = true);
    // Turns the others off (with their callbacks when sendCallback).
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic; // the check mark: shown while on
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Notifies when the value changes. Inside a group that does not allow switching off,
    // the one toggle that is on stays on.
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    void OnPointerClick(PointerEventData& eventData) override;
    void Start() override;

private:
    friend void RegisterUiTypes();
    void Set(bool value, bool sendCallback);
    void ShowGraphic();
    bool isOn_ = true;
};

} // namespace engine
