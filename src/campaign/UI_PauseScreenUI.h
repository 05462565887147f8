#pragma once
// The campaign's pause screen, shown and hidden by the room menu's pause toggle: the game
// is paused while it shows. Its buttons resume, leave for the main menu, open the
// tutorial level, restart the level from the last saved checkpoint, switch the music and
// open the options.
#include <memory>
#include <string>

#include "campaign/CampaignPlatform.h"
#include "campaign/PanelHooks.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/InterfaceRef.h"

class UI_PauseScreenUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> TutorialUI; // the tutorial overlay, hidden while paused
    engine::Ref<engine::GameObject> Btn_Restart;
    engine::Ref<engine::GameObject> Btn_Tutorial;
    engine::Ref<engine::Text> soundBtnText;
    std::shared_ptr<ICampaignPlatform> platformServices;
    engine::Ref<AudioManager> audioManager;
    bool LeaveGame = false;

    static constexpr const char* TutorialScene = "Level_Tutorial";

    UI_PauseScreenUI();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // button actions
    void OnResumeClick();
    void OnLobbyClick();
    void OnClickTutorialButton();
    void OnRestartClick();
    void OnSoundClick();
    void OnOptionsButtonClicked();
    void EnableTutorialButton(bool enable);

private:
    void FindParts();
    static void SetActive(engine::GameObject* go, bool active);

    bool shown_ = false;
};
