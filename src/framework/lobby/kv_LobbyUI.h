#pragma once
// The menu's named windows and the switches between them, the name window, and the play
// action. One per menu scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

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

    // The name filter of the sign-in screen; every name passes without one.
    static std::function<bool(const std::string&)>& NameFilter();

    void Awake() override;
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
};
