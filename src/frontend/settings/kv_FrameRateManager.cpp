/*
 * Turns a list of frame rates into drop-down rows and applies the chosen one. Start fills the list
 * and restores the stored choice, while OnChange, registered by name, handles later picks. Both
 * work with an index into the same default options, so reordering those options changes what a
 * stored index means.
 */
#include "frontend/settings/kv_FrameRateManager.h"

#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/UserSettings.h"
#include "platform/prefs/PlayerPrefs.h"

kv_FrameRateManager::kv_FrameRateManager() {
    RegisterMethod("OnChange", [this](const engine::MethodArgs& a) { OnChange(engine::MethodArg<int>(a, 0)); });
}

std::string kv_FrameRateManager::OptionText(int framesPerSecond) {
    return framesPerSecond == 0 ? UnlimitedText : std::to_string(framesPerSecond);
}

void kv_FrameRateManager::Start() {
    const std::vector<int>& options = UserSettings::Defaults().frameRateOptions;
    const int chosen = UserSettings::StoredFrameRateOption();
    if (engine::Dropdown* dropdown = optionDropdown.get()) {
        dropdown->ClearOptions();
        std::vector<std::string> texts;
        for (int rate : options) texts.push_back(OptionText(rate));
        dropdown->AddOptions(texts);
        // Set without notifying, so that showing the stored choice does not run the change handler
        // and save it again.
        if (chosen >= 0) dropdown->SetValueWithoutNotify(chosen);
    }
    if (chosen >= 0) engine::Application::targetFrameRate() = options[static_cast<size_t>(chosen)];
}

void kv_FrameRateManager::OnChange(int option) {
    const std::vector<int>& options = UserSettings::Defaults().frameRateOptions;
    // Checked before indexing: with three options only 0 to 2 pass, and a refused option changes
    // neither the rate nor the stored choice.
    if (option < 0 || static_cast<size_t>(option) >= options.size()) {
        engine::Debug::LogError("Frame-rate option " + std::to_string(option) + " is not in the list");
        return;
    }
    engine::Application::targetFrameRate() = options[static_cast<size_t>(option)];
    platform::PlayerPrefs::SetInt(PropertiesKeys::FrameRateOption, option);
    platform::PlayerPrefs::Save();
}
