#pragma once
// The settings screen of the main menu and of a level: graphics quality, master and
// background volume, look and aim sensitivity, save and reset, the terms and privacy pages
// and the partner button. The values on screen are the working copy: live changes go to
// the lobby UI in the menu and to the level's UI references in a level, and only save,
// reset and the level's receivers write the preferences.
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "frontend/hud/kv_UIReferences.h"

class NewSettingsMenu : public engine::Component {
public:
    engine::Color currentQualitySettingColor = engine::Color::white();
    engine::Color normalQualitySettingColor{0.5f, 0.5f, 0.5f, 1.f};
    std::vector<engine::Ref<engine::Text>> qualitySettingsNameList; // one per quality level
    engine::Ref<engine::Slider> qualitySettingsSlider;
    engine::Ref<engine::Slider> volumeSlider;
    engine::Ref<engine::Slider> bgVolumeSlider;
    engine::Ref<engine::Slider> sensitivitySlider;
    engine::Ref<engine::Slider> aimSensitivitySlider;
    engine::Ref<engine::GameObject> backButton;
    engine::Ref<kv_LobbyUI> lobbyUI;             // among the parents in the menu, when not set
    engine::Ref<kv_UIReferences> uIReferences;   // the level's UI root, when not set

    int m_currentQuality = 0;
    float m_volume = 0.f;
    float BackgroundVolume = 0.f;
    float m_sensitive = 0.f;
    float AimSensitivity = 0.f;

    static constexpr const char* PartnerDisabledLog = "Vantel is disabled";
    static constexpr const char* PartnerMenuName = "settings";
    static constexpr const char* MenuReturnWindow = "top menu";

    NewSettingsMenu();
    void OnEnable() override;

    void LoadSettings();
    // The device's quality choice, shared with the lobby's start-up.
    void AutoChooseQualityLevelOnFirstLaunch(bool reset);

    // slider handlers
    void OnQualitySettingsChanged(float value);
    void OnVolumeSliderChanged(float value);
    void OnBackgroundVolumeSliderChanged(float value);
    void OnSensitivitySilderChanged(float value);
    void OnAimSensitivitySilderChanged(float value);

    // buttons
    void SaveButtonClicked();
    void ResetButtonClicked();
    void OnVantelBtnClicked();
    void OpenPrivacyPolicy();
    void OpenToS();

private:
    // Colours the quality names: the chosen one stands out.
    void ShowQuality(int index);
    static void OpenPage(const std::string& url, const char* page);
};
