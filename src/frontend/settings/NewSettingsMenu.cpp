/*
 * Keeps a working copy of the player's settings between the stored preferences and the running
 * game. LoadSettings fills the copy and the sliders, each slider handler updates the copy and
 * passes the value on at once, and saving writes the copy out. Resetting goes the other way: it
 * stores the defaults and loads them back. The lobby and the level are both optional, so each use
 * checks for null, and the same screen works with either one.
 */
#include "frontend/settings/NewSettingsMenu.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/media/Audio.h"
#include "framework/audio/kv_AudioController.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/UserSettings.h"
#include "frontend/texts/kv_GameTexts.h"
#include "platform/prefs/PlayerPrefs.h"
#include "services/PlatformServices.h"
#include "services/VantelAPIHelper.h"

namespace {
using platform::PlayerPrefs;
using K = PropertiesKeys;
namespace PS = Velqo::Framework::PlatformServices;

// Setting without notifying keeps the slider handlers from running while stored values are loaded,
// so a load is not passed on as if the player had moved a slider.
void SetSlider(engine::Slider* slider, float value) {
    if (slider) slider->SetValueWithoutNotify(value);
}
} // namespace

NewSettingsMenu::NewSettingsMenu() {
    using engine::MethodArg;
    using engine::MethodArgs;
    // Wraps a float handler so that it can be called by name with its first argument. The inner
    // lambda copies the member pointer, since it outlives this constructor. The strings repeat the
    // handlers' spelling, "Silder" included, and do not follow a rename of the method.
    auto slider = [this](const char* name, void (NewSettingsMenu::*handler)(float)) {
        RegisterMethod(name, [this, handler](const MethodArgs& a) { (this->*handler)(MethodArg<float>(a, 0)); });
    };
    slider("OnQualitySettingsChanged", &NewSettingsMenu::OnQualitySettingsChanged);
    slider("OnVolumeSliderChanged", &NewSettingsMenu::OnVolumeSliderChanged);
    slider("OnBackgroundVolumeSliderChanged", &NewSettingsMenu::OnBackgroundVolumeSliderChanged);
    slider("OnSensitivitySilderChanged", &NewSettingsMenu::OnSensitivitySilderChanged);
    slider("OnAimSensitivitySilderChanged", &NewSettingsMenu::OnAimSensitivitySilderChanged);
    RegisterMethod("SaveButtonClicked", [this] { SaveButtonClicked(); });
    RegisterMethod("ResetButtonClicked", [this] { ResetButtonClicked(); });
    RegisterMethod("OnVantelBtnClicked", [this] { OnVantelBtnClicked(); });
    RegisterMethod("OpenPrivacyPolicy", [this] { OpenPrivacyPolicy(); });
    RegisterMethod("OpenToS", [this] { OpenToS(); });
}

void NewSettingsMenu::OnEnable() {
    // References that are already set win; the lookups only fill empty ones. The level's must be
    // settled before the back button is decided below.
    if (!lobbyUI) lobbyUI = gameObject()->GetComponentInParent<kv_LobbyUI>();
    if (!uIReferences) uIReferences = kv_UIReferences::Instance();
    // A level closes the screen through its options canvas.
    if (uIReferences && backButton) backButton->SetActive(false);
    LoadSettings();
}

void NewSettingsMenu::LoadSettings() {
    const UserSettings stored = UserSettings::Load();
    m_currentQuality = stored.quality;
    m_volume = stored.volume;
    BackgroundVolume = stored.backgroundVolume;
    m_sensitive = stored.sensitivity;
    AimSensitivity = stored.aimSensitivity;
    // Applied whether or not a game manager exists, unlike in the slider handler, so a volume
    // tried earlier and not saved gives way to the stored one.
    engine::AudioListener::volume() = m_volume;
    SetSlider(qualitySettingsSlider.get(), static_cast<float>(m_currentQuality));
    SetSlider(volumeSlider.get(), m_volume);
    // The range is set first, so the stored value is placed against a maximum of 1.
    if (bgVolumeSlider) bgVolumeSlider->maxValue = 1.f;
    SetSlider(bgVolumeSlider.get(), BackgroundVolume);
    SetSlider(sensitivitySlider.get(), m_sensitive);
    SetSlider(aimSensitivitySlider.get(), AimSensitivity);
    // Called directly because the silent slider update does not reach OnQualitySettingsChanged,
    // which would otherwise colour the names.
    ShowQuality(m_currentQuality);
}

void NewSettingsMenu::AutoChooseQualityLevelOnFirstLaunch(bool reset) { kv_Lobby::AutoChooseQualityLevelOnFirstLaunch(reset); }

// An index outside the list is harmless: no entry matches and every name gets the normal colour.
void NewSettingsMenu::ShowQuality(int index) {
    for (size_t i = 0; i < qualitySettingsNameList.size(); ++i)
        if (engine::Text* name = qualitySettingsNameList[i].get())
            name->color = static_cast<int>(i) == index ? currentQualitySettingColor : normalQualitySettingColor;
}

void NewSettingsMenu::OnQualitySettingsChanged(float value) {
    // The cast drops the fraction, so 2.9 selects level 2.
    const int index = static_cast<int>(value);
    ShowQuality(index);
    m_currentQuality = index;
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->OnChangeQuality(index);
    if (kv_UIReferences* level = uIReferences.get()) level->OnChangeQuality(index);
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->SetScreenResolution(false);
}

void NewSettingsMenu::OnVolumeSliderChanged(float value) {
    m_volume = value;
    // Without a game manager the listener keeps its volume, and the new value is only recorded
    // here and in the lobby.
    if (kv_GameManager::Instance()) engine::AudioListener::volume() = value;
    if (kv_UIReferences* level = uIReferences.get()) level->OnVolumeChannge(value);
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->m_volume = value;
}

void NewSettingsMenu::OnBackgroundVolumeSliderChanged(float value) {
    BackgroundVolume = value;
    // The audio controller is reached through its own instance, so the change is passed to it with
    // or without a lobby or level.
    if (kv_AudioController* audio = kv_AudioController::Instance()) audio->BackgroundVolume(value);
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->OnBackgroundVolume(value);
}

void NewSettingsMenu::OnSensitivitySilderChanged(float value) {
    m_sensitive = value;
    if (kv_UIReferences* level = uIReferences.get()) level->OnSensitivityChannge(value);
    // The lobby holds its own copy of this value, which has to stay equal to the one here.
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->m_sensitive = value;
}

void NewSettingsMenu::OnAimSensitivitySilderChanged(float value) {
    AimSensitivity = value;
    if (kv_UIReferences* level = uIReferences.get()) level->OnAimSensitivityChannge(value);
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->AimSensitivity = value;
}

// Writes all five values and flushes them before the lobby's own save and the window change. In a
// level it is the options canvas that closes instead. Until this runs, the slider handlers have
// put nothing in the preferences themselves.
void NewSettingsMenu::SaveButtonClicked() {
    PlayerPrefs::SetInt(K::Quality, m_currentQuality);
    PlayerPrefs::SetFloat(K::Volume, m_volume);
    PlayerPrefs::SetFloat(K::BackgroundVolume, BackgroundVolume);
    PlayerPrefs::SetFloat(K::Sensitivity, m_sensitive);
    PlayerPrefs::SetFloat(K::SensitivityAim, AimSensitivity);
    PlayerPrefs::Save();
    if (kv_LobbyUI* lobby = lobbyUI.get()) {
        lobby->Save();
        lobby->ChangeWindow(MenuReturnWindow);
    }
    if (kv_UIReferences* level = uIReferences.get()) level->ToggleOptionsCanvas(false);
}

void NewSettingsMenu::ResetButtonClicked() {
    // Quality is missing from the writes below because this call handles it; the other four values
    // come from fixed defaults.
    AutoChooseQualityLevelOnFirstLaunch(true);
    const DefaultSettingsData& d = UserSettings::Defaults();
    PlayerPrefs::SetFloat(K::Volume, d.DefaultVolume);
    PlayerPrefs::SetFloat(K::BackgroundVolume, UserSettings::DefaultBackgroundVolume);
    PlayerPrefs::SetFloat(K::Sensitivity, d.DefaultSensitivity);
    PlayerPrefs::SetFloat(K::SensitivityAim, d.DefaultSensitivityAim);
    PlayerPrefs::Save();
    // Has to follow the writes, as it reads the stored settings back into the copy and the
    // sliders. It does not notify the lobby, which is therefore reset separately.
    LoadSettings();
    if (kv_LobbyUI* lobby = lobbyUI.get()) lobby->ResetSettings();
}

void NewSettingsMenu::OnVantelBtnClicked() {
    // When the service is off, neither the analytics event nor the request goes out.
    if (!PS::VantelAPIHelper::IsServiceEnabled()) {
        engine::Debug::Log(PartnerDisabledLog);
        return;
    }
    // Analytics is optional: without a facade or an analytics service the request below is still
    // made.
    if (PS::PlatformServices* facade = PS::PlatformServices::Instance())
        if (auto analytics = facade->Analytics()) analytics->LogVantelClickedBIEvent(PartnerMenuName);
    PS::VantelAPIHelper::RequestCall("", this);
}

// The page argument only words the error; an empty address is logged and nothing is opened.
void NewSettingsMenu::OpenPage(const std::string& url, const char* page) {
    if (url.empty()) {
        engine::Debug::LogError(std::string("No address is set for the ") + page + " page");
        return;
    }
    engine::Application::OpenURL(url);
}

void NewSettingsMenu::OpenPrivacyPolicy() { OpenPage(kv_GameTexts::Get().PrivacyPolicy_URL, "privacy-policy"); }
void NewSettingsMenu::OpenToS() { OpenPage(kv_GameTexts::Get().ToS_URL, "terms-of-use"); }
