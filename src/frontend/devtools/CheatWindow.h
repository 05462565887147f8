#pragma once
// The menu's cheat pop-up ("cheat_window"): its toggles show and set the cheat record's
// switches at once; closing it reads the honor field into the record.
#include "engine/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"

class CheatWindow : public engine::Component {
public:
    static constexpr const char* ParseWarning = "Can't parse this string: ";

    engine::Ref<engine::Toggle> loadWithSingleEnemy;
    engine::Ref<engine::Toggle> loadIgnoringMapProgress;
    engine::Ref<engine::Toggle> honorValueCheatToggle;
    engine::Ref<engine::InputField> honorValueText;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnSingleEnemy(bool on);
    void OnIgnoreProgress(bool on);
    void OnHonorCheat(bool on);
};
