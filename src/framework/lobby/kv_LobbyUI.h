#pragma once
// The menu's named windows and the switches between them, the name and staff-password
// windows, the user settings the settings screen edits, and the play action. One per menu
// scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/media/VideoPlayer.h"
#include "framework/match/InterfaceRef.h"

struct WindowUI {
    std::string Name;
    engine::Ref<engine::GameObject> UIRoot;
    bool isPersistent = false;
    bool hidePersistents = false;
    bool playFadeInOut = false;
    bool showTopMenu = false;
};

struct PopUpWindows {
    std::string Name;
    engine::Ref<engine::GameObject> Window;
};

// The menu's intro video (the campaign's video cut-scene handler in the menu scene).
class IIntroClipPlayer {
public:
    virtual ~IIntroClipPlayer() = default;
    // The intro has been played in this run of the game.
    virtual bool IsIntroClipPlayed() const = 0;
    virtual void PlayIntroClip() = 0;
    // Raised when the video it plays reaches its end.
    virtual engine::Event<engine::VideoPlayer*>& VideoEnded() = 0;
};

class kv_LobbyUI : public engine::Component {
public:
    // Cached, else found in the scene; null without one.
    static kv_LobbyUI* Instance();

    std::string MainWindowName = "room list";
    std::vector<WindowUI> windows;
    std::vector<PopUpWindows> popUpWindows;
    std::string currentWindow;
    engine::Ref<engine::CanvasGroup> FadeAlpha;
    engine::Ref<engine::CanvasGroup> LoadingScreen;
    engine::Ref<engine::CanvasGroup> BlackScreen;
    engine::Ref<engine::GameObject> DisconnectCauseUI;
    engine::Ref<engine::Text> PlayerNameText;
    engine::Ref<engine::Text> Lobby_PlayerNameText;
    engine::Ref<engine::Text> PlayerCoinsText;
    engine::Ref<engine::InputField> PlayerNameField;
    engine::Ref<engine::Button> okButtonInPlayerNamePopup;
    engine::Ref<engine::InputField> PasswordField; // the "user password" window's field
    InterfaceRef<IIntroClipPlayer> cutSceneHandler; // found in the scene when not set

    // user settings (the working copy; LoadSettings reads them, Save writes them)
    int m_currentQuality = 3;
    int m_stropic = 0;
    float m_volume = 0.f;
    float BackgroundVolume = 0.f;
    float m_sensitive = 0.f;
    float AimSensitivity = 0.f;
    int m_WeaponFov = 0;
    bool FrameRate = false;
    bool imh = false;
    bool imv = false;
    bool MuteVoice = false;
    bool PushToTalk = false;

    // settings widgets
    engine::Ref<engine::Slider> VolumeSlider;
    engine::Ref<engine::Slider> BackgroundVolumeSlider;
    engine::Ref<engine::Slider> SensitivitySlider;
    engine::Ref<engine::Slider> AimSensitivitySlider;
    engine::Ref<engine::Dropdown> QualityDropdown;
    engine::Ref<engine::Toggle> InvertMouseXToogle;
    engine::Ref<engine::Toggle> InvertMouseYToogle;
    engine::Ref<engine::Toggle> PushToTalkToogle;
    engine::Ref<engine::Toggle> MuteVoiceToggle;
    engine::Ref<engine::Toggle> FrameRateToggle;

    // the kit's room-option labels (multiplayer; this program never creates a room)
    engine::Ref<engine::Text> MaxPlayerText;
    engine::Ref<engine::Text> RoundTimeText;
    engine::Ref<engine::Text> MaxKillsText;
    engine::Ref<engine::Text> GameModeText;
    engine::Ref<engine::Text> MapNameText;
    engine::Ref<engine::Image> MapPreviewImage;
    engine::Ref<engine::Text> MaxPingText;
    engine::Ref<engine::GameObject> WithBotsToggle;
    engine::Ref<engine::GameObject> LevelIcon;
    std::vector<engine::Ref<engine::GameObject>> AddonsButtons;

    // The name filter of the sign-in screen; every name passes without one.
    static std::function<bool(const std::string&)>& NameFilter();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    void ChangeWindow(const std::string& name);
    void SetEnableWindow(const std::string& name, bool active);
    void ShowPopUpWindow(const std::string& name);
    void Home() { ChangeWindow(MainWindowName); }
    void HideAll();
    void InitialSetup();
    // The window of that name; null when none has it.
    WindowUI* FindWindow(const std::string& name);

    void StartIntroClip();
    void StartSinglePlayer();
    void StartSinglePlayerCampaign();
    void SwitchToLogin();
    void OnAuthFlowCompleted();
    void LoadLocalLevel(const std::string& name);
    void QuitGame(bool quit);
    void OnForceUpdateClick();
    void OnCheatButtonClick() { ShowPopUpWindow("cheat_window"); }

    // settings
    // Reads the stored settings (defaults from the settings asset), applies the master
    // volume and the target frame rate, and shows a kick pop-up the kit left a flag for.
    void LoadSettings();
    // Puts the loaded values on the widgets and applies quality and anisotropic filtering.
    void FullSetUp();
    void Save();
    // The first-launch quality choice made again, the defaults stored, then loaded and shown.
    void ResetSettings();
    void OnChangeQuality(int level);
    void OnChangeAniso(int value);
    void OnBackgroundVolume(float value);
    void ChangeVolume(float value) { m_volume = value; }
    void ChangeSensitivity(float value) { m_sensitive = value; }
    void ChangeAimSensitivity(float value) { AimSensitivity = value; }
    void ChangeWeaponFov(float value);
    void OnChangeFrameRate(bool value) { FrameRate = value; }
    void OnChangeIMV(bool value) { imv = value; }
    void OnChangeIMH(bool value) { imh = value; }
    void OnChangeMuteVoice(bool value) { MuteVoice = value; }
    void OnChangePushToTalk(bool value) { PushToTalk = value; }

    // name window
    void EnterName(engine::InputField* field);
    void OnNameInputFieldChangeEnd(const std::string& text);
    void EnterPassword(engine::InputField* field);

    void UpdatePlayerNameLabels(const std::string& name);
    void UpdateCoinsText();

    // The fade curve of the loading and black screens.
    static float FadeCurve(float d);

private:
    engine::Routine DoChangeWindow(WindowUI target);
    void OnIntroVideoEnded(engine::VideoPlayer*) { StartSinglePlayer(); }
    // The intro's end and skip start the campaign while the window system is set up.
    void ListenToIntro(bool listen);
    bool listeningToIntro_ = false;
};
