#pragma once
// The frame-rate chooser: the drop-down lists the settings asset's frame-rate options
// ("UNLIMITED" for 0, the platform's own rate), shows the stored choice, and sets the
// target frame rate from it.
#include <string>

#include "engine/Component.h"
#include "engine/ui/Dropdown.h"

class kv_FrameRateManager : public engine::Component {
public:
    static constexpr const char* UnlimitedText = "UNLIMITED";

    engine::Ref<engine::Dropdown> optionDropdown;

    kv_FrameRateManager();
    void Start() override;
    // The drop-down's handler: applies and stores the option.
    void OnChange(int option);

    // An option's text in the list.
    static std::string OptionText(int framesPerSecond);
};
