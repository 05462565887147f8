/*
 * Registers the settings screen's two component types under string names and ties field names to
 * their members.
 */
#include "frontend/settings/SettingsScreenTypes.h"

#include "engine/ComponentRegistry.h"
#include "frontend/settings/NewSettingsMenu.h"
#include "frontend/settings/kv_FrameRateManager.h"

void RegisterSettingsScreenTypes() {
    auto& r = engine::ComponentRegistry::Get();
    // The strings stand apart from the member names, so renaming a member does not rename its
    // field. Working values such as m_volume are not listed, since LoadSettings fills them from
    // the stored settings. lobbyUI and uIReferences are listed although OnEnable can find them,
    // because a value set beforehand takes precedence.
    r.Register<NewSettingsMenu>("NewSettingsMenu")
        .Field("currentQualitySettingColor", &NewSettingsMenu::currentQualitySettingColor)
        .Field("normalQualitySettingColor", &NewSettingsMenu::normalQualitySettingColor)
        .Field("qualitySettingsNameList", &NewSettingsMenu::qualitySettingsNameList)
        .Field("qualitySettingsSlider", &NewSettingsMenu::qualitySettingsSlider)
        .Field("volumeSlider", &NewSettingsMenu::volumeSlider)
        .Field("bgVolumeSlider", &NewSettingsMenu::bgVolumeSlider)
        .Field("sensitivitySlider", &NewSettingsMenu::sensitivitySlider)
        .Field("aimSensitivitySlider", &NewSettingsMenu::aimSensitivitySlider)
        .Field("backButton", &NewSettingsMenu::backButton)
        .Field("lobbyUI", &NewSettingsMenu::lobbyUI)
        .Field("uIReferences", &NewSettingsMenu::uIReferences);
    r.Register<kv_FrameRateManager>("kv_FrameRateManager").Field("optionDropdown", &kv_FrameRateManager::optionDropdown);
}
