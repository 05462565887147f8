/*
 * Shows the menu's windows and holds the player's settings while they are edited. Controls reach
 * it through the method names registered in Awake; window changes are handled here, while names,
 * passwords and level starts are passed on to kv_Lobby. ChangeWindow keeps one main window current
 * by name, next to persistent windows and separate pop-ups. Settings go from the stored
 * preferences into fields by LoadSettings, from the fields into the controls and engine by
 * FullSetUp, and back to storage by Save. LoadSettings therefore has to run before FullSetUp.
 */
#include "framework/lobby/kv_LobbyUI.h"
#include "engine/SessionState.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "framework/audio/kv_AudioController.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/UserSettings.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {
using platform::PlayerPrefs;
using K = PropertiesKeys;

engine::Ref<kv_LobbyUI>& Cached() {
    static engine::Ref<kv_LobbyUI> cached;
    return cached;
}

// v[i], or null for an index outside v.
template <class T>
const T* At(const std::vector<T>& v, int i) {
    // The negative test comes first, so the conversion to size_t never sees a negative index.
    return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}

// The characters are taken as unsigned because toupper is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
} // namespace

kv_LobbyUI* kv_LobbyUI::Instance() {
    // Searches the scene when the slot is empty, so the UI can be found before its Awake has run.
    // Callers must still expect null.
    if (!Cached()) Cached() = engine::FindObjectOfType<kv_LobbyUI>();
    return Cached().get();
}

// Returned by reference, so a filter is installed by assigning through this call. It starts empty,
// which the name field treats as accepting every text.
std::function<bool(const std::string&)>& kv_LobbyUI::NameFilter() {
    static engine::SessionValue<std::function<bool(const std::string&)>> filter{{}};
    return filter.get();
}

float kv_LobbyUI::FadeCurve(float d) { return std::clamp(d, 0.f, 1.f); }

// Claims the shared slot and registers the methods under string names. For methods with a
// parameter, the wrapper reads argument 0 as the type the method takes, so the string and the type
// both form the contract with the caller.
void kv_LobbyUI::Awake() {
    Cached() = this;
    using engine::MethodArg;
    using engine::MethodArgs;
    RegisterMethod("ChangeWindow", [this](const MethodArgs& a) { ChangeWindow(MethodArg<std::string>(a, 0)); });
    RegisterMethod("ShowPopUpWindow", [this](const MethodArgs& a) { ShowPopUpWindow(MethodArg<std::string>(a, 0)); });
    RegisterMethod("LoadLocalLevel", [this](const MethodArgs& a) { LoadLocalLevel(MethodArg<std::string>(a, 0)); });
    RegisterMethod("QuitGame", [this](const MethodArgs& a) { QuitGame(MethodArg<bool>(a, 0)); });
    RegisterMethod("OnNameInputFieldChangeEnd",
                   [this](const MethodArgs& a) { OnNameInputFieldChangeEnd(MethodArg<std::string>(a, 0)); });
    RegisterMethod("Home", std::function<void()>([this] { Home(); }));
    RegisterMethod("StartIntroClip", std::function<void()>([this] { StartIntroClip(); }));
    RegisterMethod("StartSinglePlayer", std::function<void()>([this] { StartSinglePlayer(); }));
    RegisterMethod("StartSinglePlayerCampaign", std::function<void()>([this] { StartSinglePlayerCampaign(); }));
    RegisterMethod("SwitchToLogin", std::function<void()>([this] { SwitchToLogin(); }));
    RegisterMethod("OnAuthFlowCompleted", std::function<void()>([this] { OnAuthFlowCompleted(); }));
    RegisterMethod("OnForceUpdateClick", std::function<void()>([this] { OnForceUpdateClick(); }));
    RegisterMethod("OnCheatButtonClick", std::function<void()>([this] { OnCheatButtonClick(); }));
    // The name and password windows' buttons act on their fields.
    RegisterMethod("EnterName", std::function<void()>([this] { EnterName(PlayerNameField.get()); }));
    // The field is read when the button is pressed, not at registration, so a field assigned or
    // removed later is respected. The method itself handles null.
    RegisterMethod("EnterPassword", std::function<void()>([this] { EnterPassword(PasswordField.get()); }));

    // settings
    RegisterMethod("LoadSettings", std::function<void()>([this] { LoadSettings(); }));
    RegisterMethod("Save", std::function<void()>([this] { Save(); }));
    RegisterMethod("ResetSettings", std::function<void()>([this] { ResetSettings(); }));
    // Deduces T from the handler's parameter, so an int handler reads its argument as int and a
    // float handler as float, without naming the type on each line below.
    auto bind = [this]<class T>(const char* name, void (kv_LobbyUI::*handler)(T)) {
        RegisterMethod(name, [this, handler](const MethodArgs& a) { (this->*handler)(MethodArg<T>(a, 0)); });
    };
    bind("OnChangeQuality", &kv_LobbyUI::OnChangeQuality);
    bind("OnChangeAniso", &kv_LobbyUI::OnChangeAniso);
    bind("OnBackgroundVolume", &kv_LobbyUI::OnBackgroundVolume);
    bind("ChangeVolume", &kv_LobbyUI::ChangeVolume);
    bind("ChangeSensitivity", &kv_LobbyUI::ChangeSensitivity);
    bind("ChangeAimSensitivity", &kv_LobbyUI::ChangeAimSensitivity);
    bind("ChangeWeaponFov", &kv_LobbyUI::ChangeWeaponFov);
    bind("OnChangeFrameRate", &kv_LobbyUI::OnChangeFrameRate);
    bind("OnChangeIMV", &kv_LobbyUI::OnChangeIMV);
    bind("OnChangeIMH", &kv_LobbyUI::OnChangeIMH);
    bind("OnChangeMuteVoice", &kv_LobbyUI::OnChangeMuteVoice);
    bind("OnChangePushToTalk", &kv_LobbyUI::OnChangePushToTalk);
}

// Listening starts in InitialSetup, so after a disable it does not resume until InitialSetup runs
// again.
void kv_LobbyUI::OnDisable() { ListenToIntro(false); }

// Does nothing when already in the requested state, so listeners are neither added twice nor
// removed twice.
void kv_LobbyUI::ListenToIntro(bool listen) {
    if (listen == listeningToIntro_) return;
    IIntroClipPlayer* intro = cutSceneHandler.get();
    // Leaves the flag false when there is no intro player, so a later call can still subscribe.
    if (listen && !intro) return;
    listeningToIntro_ = listen;
    if (listen) {
        intro->VideoEnded().AddListener(this, &kv_LobbyUI::OnIntroVideoEnded);
        // This event is static and can outlive the component, so the matching Remove below is what
        // stops it calling a dead object.
        kv_EventHandler::eventCutSceneSkipped.Add({this, &kv_LobbyUI::StartSinglePlayerCampaign});
        return;
    }
    // The player may already be gone by now, but the static event still has to be cleaned up.
    if (intro) intro->VideoEnded().RemoveListener(this, &kv_LobbyUI::OnIntroVideoEnded);
    kv_EventHandler::eventCutSceneSkipped.Remove({this, &kv_LobbyUI::StartSinglePlayerCampaign});
}

void kv_LobbyUI::OnDestroy() {
    // A newer UI that has claimed the slot is left in place.
    if (Cached().get() == this) Cached().reset();
}

// The first entry with the name wins. The pointer leads into the windows list, so it must not be
// kept across a change to that list.
WindowUI* kv_LobbyUI::FindWindow(const std::string& name) {
    for (auto& w : windows)
        if (w.Name == name) return &w;
    return nullptr;
}

void kv_LobbyUI::ChangeWindow(const std::string& name) {
    // Asking for the window already shown is ignored, so its fade does not restart.
    // SetEnableWindow does not update currentWindow, so a window closed that way still counts as
    // current here.
    if (name == currentWindow) return;
    WindowUI* target = FindWindow(name);
    // An unknown name leaves the present window and currentWindow untouched.
    if (!target) return;
    // Ends a fade still in progress, so two routines do not write FadeAlpha in turn.
    StopRoutine("DoChangeWindow");
    StartRoutine("DoChangeWindow", DoChangeWindow(*target));
    currentWindow = name;
}

// Takes the record by value, so the routine owns its copy while it is suspended and does not
// depend on the list entry.
engine::Routine kv_LobbyUI::DoChangeWindow(WindowUI target) {
    for (auto& w : windows) {
        if (!w.UIRoot) continue;
        // Persistent windows are switched on here, not merely left on, unless the target hides
        // them. For the target itself this result is overridden below.
        const bool keep = w.isPersistent && !target.hidePersistents;
        w.UIRoot->SetActive(keep);
    }
    // Has to follow the loop, which has just switched off the target if it is not persistent.
    if (target.UIRoot) target.UIRoot->SetActive(true);
    // Also after the loop, so the top menu is shown even when the target hides persistent windows.
    if (target.showTopMenu) SetEnableWindow("top menu", true);
    if (target.playFadeInOut && FadeAlpha) {
        float alpha = 0.f;
        FadeAlpha->alpha = alpha;
        while (alpha < 1.f) {
            co_await engine::NextFrame{};
            // Two units per second: the fade lasts half a second, and the cap makes it end on
            // exactly 1.
            alpha = std::min(1.f, alpha + engine::Time::deltaTime() * 2.f);
            // Tested again on each frame, since the fade object may have been destroyed during the
            // wait.
            if (FadeAlpha) FadeAlpha->alpha = alpha;
        }
    }
}

// Switches one window without touching the others or currentWindow. Unknown names are ignored.
void kv_LobbyUI::SetEnableWindow(const std::string& name, bool active) {
    if (WindowUI* w = FindWindow(name); w && w->UIRoot) w->UIRoot->SetActive(active);
}

// Opens every pop-up entry with this name on top of what is shown; the windows beneath stay as
// they are.
void kv_LobbyUI::ShowPopUpWindow(const std::string& name) {
    for (auto& p : popUpWindows)
        if (p.Name == name && p.Window) p.Window->SetActive(true);
}

void kv_LobbyUI::HideAll() {
    for (auto& w : windows)
        if (w.UIRoot) w.UIRoot->SetActive(false);
    // Without this, ChangeWindow would take the window that was just hidden for the current one
    // and refuse to open it again.
    currentWindow.clear();
}

// Prepares the covered start state: no windows and a fully opaque black layer for kv_Lobby's fade
// to lift.
void kv_LobbyUI::InitialSetup() {
    HideAll();
    if (BlackScreen) {
        BlackScreen->gameObject()->SetActive(true);
        BlackScreen->alpha = 1.f;
    }
    // Searches only when no player is held yet, and must come before ListenToIntro, which needs
    // one to subscribe.
    if (!cutSceneHandler) cutSceneHandler = FindImplementation<IIntroClipPlayer>();
    ListenToIntro(true);
    // The nickname may still be empty here; kv_Lobby::SetPlayerName fills the labels once a name
    // is settled.
    UpdatePlayerNameLabels(platform::NetworkClient::NickName());
    engine::Screen::sleepTimeout() = engine::SleepTimeout::SystemSetting;
}

void kv_LobbyUI::UpdatePlayerNameLabels(const std::string& name) {
    if (PlayerNameText) PlayerNameText->text = name;
    if (Lobby_PlayerNameText) Lobby_PlayerNameText->text = name;
}

void kv_LobbyUI::UpdateCoinsText() {
    // Without a coin count from the account hook, the label keeps its text.
    if (const auto coins = LobbyAccountHooks::AccountCoins()(); PlayerCoinsText && coins)
        PlayerCoinsText->text = std::to_string(*coins);
}

void kv_LobbyUI::StartIntroClip() {
    IIntroClipPlayer* intro = cutSceneHandler.get();
    if (!intro) return;
    // A clip that has already been played goes straight to the campaign.
    if (intro->IsIntroClipPlayed()) {
        StartSinglePlayerCampaign();
        return;
    }
    // The video's end or a skip starts the campaign (InitialSetup).
    intro->PlayIntroClip();
}

void kv_LobbyUI::StartSinglePlayer() { StartSinglePlayerCampaign(); }

void kv_LobbyUI::StartSinglePlayerCampaign() {
    if (auto* lobby = kv_Lobby::Instance()) lobby->StartSinglePlayerCampaign();
}

// Clears the nickname so that SetPlayerName, reached again after sign-in, does not take the old
// name from its first source.
void kv_LobbyUI::SwitchToLogin() {
    platform::NetworkClient::SetNickName("");
    platform::PlayerPrefs::SetInt("IS_USER_LOGGED_IN", 0);
    ChangeWindow("auth_menu");
}

// Signing in joins the start-up chain at the version check, which goes on to choose the player
// name when it passes.
void kv_LobbyUI::OnAuthFlowCompleted() {
    if (auto* lobby = kv_Lobby::Instance()) lobby->CheckAppMinVersion();
}

void kv_LobbyUI::LoadLocalLevel(const std::string& name) {
    if (auto* lobby = kv_Lobby::Instance()) lobby->LoadLocalLevel(name);
}

// True ends the program; false only goes back to the "room list" window.
void kv_LobbyUI::QuitGame(bool quit) {
    if (quit) {
        engine::Application::Quit();
        engine::Debug::Log("Game Exit, this only work in standalone version");
    } else {
        ChangeWindow("room list");
    }
}

void kv_LobbyUI::OnForceUpdateClick() {
    auto& platform = ILobbyPlatform::Current();
    if (!platform) return;
    // Opens the store page only when version data is available; otherwise the click has no effect.
    if (auto versions = platform->TitleVersions()) engine::Application::OpenURL(versions->storeFrontURL);
}

// Governs only whether the OK button can be pressed. The check against the settings asset happens
// later in kv_Lobby::EnterName.
void kv_LobbyUI::OnNameInputFieldChangeEnd(const std::string& text) {
    if (!okButtonInPlayerNamePopup) return;
    const auto& filter = NameFilter();
    okButtonInPlayerNamePopup->interactable = filter ? filter(text) : true;
}

void kv_LobbyUI::EnterName(engine::InputField* field) {
    if (!field || field->text().empty()) return;
    if (auto* lobby = kv_Lobby::Instance()) lobby->EnterName(*field);
}

void kv_LobbyUI::EnterPassword(engine::InputField* field) {
    // Unlike EnterName, an empty text is passed on, and the lobby clears the field after its
    // check.
    if (!field) return;
    if (auto* lobby = kv_Lobby::Instance()) lobby->EnterPassword(*field);
}

// ---------------------------------------------------------------- settings

void kv_LobbyUI::LoadSettings() {
    // Quality, volumes and sensitivities come from UserSettings, while the remaining values are
    // read directly from the preferences, with the asset's default or false when a key is absent.
    const DefaultSettingsData& d = UserSettings::Defaults();
    const UserSettings stored = UserSettings::Load();
    m_currentQuality = stored.quality;
    m_stropic = PlayerPrefs::GetInt(K::Aniso, d.DefaultAnisoTropic);
    m_volume = stored.volume;
    // The master volume takes effect at once; quality and texture filtering wait for FullSetUp.
    engine::AudioListener::volume() = m_volume;
    BackgroundVolume = stored.backgroundVolume;
    m_sensitive = stored.sensitivity;
    AimSensitivity = stored.aimSensitivity;
    m_WeaponFov = PlayerPrefs::GetInt(K::WeaponFov, d.DefaultWeaponFoV);
    FrameRate = K::GetBoolPrefs(K::FrameRate, d.DefaultShowFrameRate);
    imv = K::GetBoolPrefs(K::InvertMouseVertical, false);
    imh = K::GetBoolPrefs(K::InvertMouseHorizontal, false);
    MuteVoice = K::GetBoolPrefs(K::MuteVoiceChat, false);
    PushToTalk = K::GetBoolPrefs(K::PushToTalk, false);
    // A stored option outside the list gives null, and the engine's frame-rate target is then left
    // unchanged.
    if (const int* rate = At(d.frameRateOptions, UserSettings::StoredFrameRateOption()))
        engine::Application::targetFrameRate() = *rate;

    // Holds a reference to the flag, so clearing it through the record clears the original.
    struct Kick {
        bool& flag;
        const char* popUp;
    };
    for (const Kick& kick : {Kick{LobbyKickFlags::Kicked(), "kicked"}, Kick{LobbyKickFlags::PingKicked(), "ping kick"},
                             Kick{LobbyKickFlags::AfkKicked(), "afk kick"}}) {
        if (!kick.flag) continue;
        // Cleared before showing, so each kick is reported once; ResetSettings calls LoadSettings
        // again and would otherwise reopen the notice.
        kick.flag = false;
        ShowPopUpWindow(kick.popUp);
    }
}

void kv_LobbyUI::FullSetUp() {
    // The kit's room-option labels from the lobby's current choices.
    if (const kv_Lobby* lobby = kv_Lobby::Instance()) {
        const kv_GameData* data = kv_GameData::Instance();
        const GameModesEnabled* mode = At(lobby->GameModes, lobby->CurrentGameMode);
        const SceneInfo* map = data ? At(data->AllScenes, lobby->CurrentScene) : nullptr;
        // The lobby holds indices, not values: index 0 in the default list gives "6 Players". An
        // index outside the list leaves the label as it was, as do the similar lines below.
        if (const int* v = At(lobby->maxPlayers, lobby->players); v && MaxPlayerText)
            MaxPlayerText->text = std::to_string(*v) + " Players";
        // Seconds are shown as whole minutes: 600 gives "10 Minutes", and 90 would give "1
        // Minutes" because the division drops the rest.
        if (const int* v = At(lobby->RoomTime, lobby->r_Time); v && RoundTimeText)
            RoundTimeText->text = std::to_string(*v / 60) + " Minutes";
        if (mode && MaxKillsText) MaxKillsText->text = mode->GetGoalFullName(lobby->CurrentGameGoal);
        if (mode && GameModeText) GameModeText->text = mode->ModeName;
        if (map && MapNameText) MapNameText->text = map->ShowName;
        if (map && MapPreviewImage) MapPreviewImage->sprite = map->Preview;
        if (const int* v = At(lobby->MaxPing, lobby->CurrentMaxPing); v && MaxPingText)
            MaxPingText->text = std::to_string(*v) + " ms";
    }

    // From here on the controls are filled without notification, so showing a loaded value does
    // not run its change handler.
    if (SensitivitySlider) SensitivitySlider->SetValueWithoutNotify(m_sensitive);
    if (AimSensitivitySlider) AimSensitivitySlider->SetValueWithoutNotify(AimSensitivity);
    if (kv_AudioController::Instance() && BackgroundVolumeSlider) {
        // The upper limit is set before the value, so the value is placed on the final range.
        BackgroundVolumeSlider->maxValue = 1.f;
        BackgroundVolumeSlider->SetValueWithoutNotify(BackgroundVolume);
    }
    if (VolumeSlider) VolumeSlider->SetValueWithoutNotify(m_volume);

    if (QualityDropdown) {
        // This method runs again after a reset, and without clearing, the names would be added a
        // second time.
        QualityDropdown->ClearOptions();
        std::vector<std::string> names;
        // The list keeps the engine's order because the selected position is used directly as the
        // quality level.
        std::ranges::transform(engine::QualitySettings::names(), std::back_inserter(names), Upper);
        QualityDropdown->AddOptions(names);
        QualityDropdown->SetValueWithoutNotify(m_currentQuality);
    }
    if (WithBotsToggle) WithBotsToggle->SetActive(true);
    // The kit's saved player class: this program has no class choice.

    if (InvertMouseXToogle) InvertMouseXToogle->SetIsOnWithoutNotify(imh);
    // The fields are named by axis: imv, the vertical inversion, belongs to the Y control and imh,
    // the horizontal one, to the X control.
    if (InvertMouseYToogle) InvertMouseYToogle->SetIsOnWithoutNotify(imv);
    if (PushToTalkToogle) PushToTalkToogle->SetIsOnWithoutNotify(PushToTalk);
    if (MuteVoiceToggle) MuteVoiceToggle->SetIsOnWithoutNotify(MuteVoice);
    if (FrameRateToggle) FrameRateToggle->SetIsOnWithoutNotify(FrameRate);

    // Applied explicitly, because the drop-down was set without notification and its handler has
    // not run.
    engine::QualitySettings::SetQualityLevel(m_currentQuality, true);
    OnChangeAniso(m_stropic);

    if (LevelIcon) LevelIcon->SetActive(false);
    // Index 9 needs at least ten entries; a shorter list or an empty slot is skipped.
    if (AddonsButtons.size() > 9 && AddonsButtons[9]) AddonsButtons[9]->SetActive(true);
    if (!AddonsButtons.empty() && AddonsButtons[0]) AddonsButtons[0]->SetActive(false);
    // The kit's server-region drop-down ("orvo.lobby.region"): this program has no regions.
}

// Writes the edited fields back under the keys LoadSettings reads, so a new setting has to be
// added in both places. OnChangeQuality and OnChangeAniso alter only the fields and the engine, so
// their changes reach the preferences here.
void kv_LobbyUI::Save() {
    PlayerPrefs::SetInt(K::Quality, m_currentQuality);
    PlayerPrefs::SetInt(K::Aniso, m_stropic);
    PlayerPrefs::SetFloat(K::Volume, m_volume);
    PlayerPrefs::SetFloat(K::BackgroundVolume, BackgroundVolume);
    PlayerPrefs::SetFloat(K::Sensitivity, m_sensitive);
    PlayerPrefs::SetFloat(K::SensitivityAim, AimSensitivity);
    PlayerPrefs::SetInt(K::WeaponFov, m_WeaponFov);
    K::SetBoolPrefs(K::MuteVoiceChat, MuteVoice);
    K::SetBoolPrefs(K::PushToTalk, PushToTalk);
    K::SetBoolPrefs(K::FrameRate, FrameRate);
    K::SetBoolPrefs(K::InvertMouseHorizontal, imh);
    K::SetBoolPrefs(K::InvertMouseVertical, imv);
    PlayerPrefs::Save();
}

// Writes defaults to the preferences, then reloads the fields and controls from them, so storage
// stays the single source. Anisotropic filtering and the on/off options are not rewritten and come
// back with their stored values.
void kv_LobbyUI::ResetSettings() {
    // Forced, so an existing choice is replaced by the default, lowered if the device cannot carry
    // it. It has to run before the drop-down below reads the stored level.
    kv_Lobby::AutoChooseQualityLevelOnFirstLaunch(true);
    const DefaultSettingsData& d = UserSettings::Defaults();
    PlayerPrefs::SetFloat(K::Volume, d.DefaultVolume);
    PlayerPrefs::SetFloat(K::BackgroundVolume, UserSettings::DefaultBackgroundVolume);
    PlayerPrefs::SetFloat(K::Sensitivity, d.DefaultSensitivity);
    PlayerPrefs::SetFloat(K::SensitivityAim, d.DefaultSensitivityAim);
    PlayerPrefs::SetInt(K::WeaponFov, d.DefaultWeaponFoV);
    PlayerPrefs::SetInt(K::FrameRateOption, d.defaultFrameRate);
    if (QualityDropdown) QualityDropdown->SetValueWithoutNotify(PlayerPrefs::GetInt(K::Quality, d.DefaultQualityLevel));
    PlayerPrefs::Save();
    LoadSettings();
    FullSetUp();
}

// Applies the level at once for preview and remembers it for Save.
void kv_LobbyUI::OnChangeQuality(int level) {
    engine::QualitySettings::SetQualityLevel(level, true);
    m_currentQuality = level;
}

// Serves both the control and FullSetUp. The plain number is kept for Save, while the engine
// receives the value converted from it.
void kv_LobbyUI::OnChangeAniso(int value) {
    m_stropic = value;
    engine::QualitySettings::anisotropicFiltering() = engine::AnisotropicFilteringOf(value);
}

// The value is remembered even when there is no audio controller, so Save still stores it.
void kv_LobbyUI::OnBackgroundVolume(float value) {
    BackgroundVolume = value;
    if (kv_AudioController* audio = kv_AudioController::Instance()) audio->BackgroundVolume(value);
}

// The control delivers a float but the setting is a whole number, rounded down: 74.9 becomes 74.
void kv_LobbyUI::ChangeWeaponFov(float value) { m_WeaponFov = static_cast<int>(std::floor(value)); }
