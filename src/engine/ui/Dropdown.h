#pragma once
// A choice among text options. The caption text shows the chosen option. The option
// list itself is not modelled: the choice is made by value (the test driver selects by
// option text).
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace engine {

class Text;

struct OptionData {
    std::string text;
    std::string image; // sprite name
};

class Dropdown : public Selectable {
public:
    std::vector<OptionData> options;
    Ref<Text> captionText;
    Event<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; ignored without options; notifies when the value changes.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }

    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    // Empties the list; the value returns to 0 without notifying.
    void ClearOptions();
    void RefreshShownValue();
    // Index of the first option with this text, or -1.
    int IndexOf(const std::string& text) const;

    void Start() override { RefreshShownValue(); }

private:
    friend void RegisterUiTypes();
    void Set(int v, bool sendCallback);
    int value_ = 0;
};

} // namespace engine
