/*
 * Ties the pause state to the screen's visibility: OnEnable pauses the game and sets up the
 * buttons, and OnDisable resumes it unless a tutorial step still waits. Button handlers are
 * registered by name in the constructor. Those that change scene unpause first and then load
 * behind the loading overlay, while LeaveGame tells OnDisable that the player is leaving for the
 * menu.
 */
#include "campaign/UI_PauseScreenUI.h"

#include "campaign/BrawlerGameProgressController.h"
#include "campaign/TutorialHandler.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/media/Audio.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/kv_TouchHelper.h"

namespace {

constexpr const char* AudioOff = "AUDIO OFF";
constexpr const char* AudioOn = "AUDIO ON";

void PauseGame(bool pause) {
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->PauseGame(pause);
}

bool InTutorialScene() { return engine::SceneManager::GetActiveScene().name == UI_PauseScreenUI::TutorialScene; }

} // namespace

UI_PauseScreenUI::UI_PauseScreenUI() {
    RegisterMethod("OnResumeClick", [this] { OnResumeClick(); });
    RegisterMethod("OnLobbyClick", [this] { OnLobbyClick(); });
    RegisterMethod("OnClickTutorialButton", [this] { OnClickTutorialButton(); });
    RegisterMethod("OnRestartClick", [this] { OnRestartClick(); });
    RegisterMethod("OnSoundClick", [this] { OnSoundClick(); });
    RegisterMethod("OnOptionsButtonClicked", [this] { OnOptionsButtonClicked(); });
    RegisterMethod("EnableTutorialButton",
                   [this](const engine::MethodArgs& a) { EnableTutorialButton(engine::MethodArg<bool>(a, 0)); });
}

void UI_PauseScreenUI::SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// The screen may show before its first Start, so the parts are also looked up when shown.
void UI_PauseScreenUI::FindParts() {
    // Each lookup runs only while its reference is empty, so repeated calls from Start and
    // OnEnable keep what was found.
    if (!audioManager) audioManager = engine::Ref<AudioManager>(AudioManager::Instance());
    if (!platformServices) platformServices = ICampaignPlatform::Facade();
}

void UI_PauseScreenUI::Start() { FindParts(); }

void UI_PauseScreenUI::OnEnable() {
    FindParts();
    shown_ = true;
    const AudioManager* music = audioManager.get();
    // The label names what a click will do, not the current state: AUDIO OFF shows while the music
    // is on. Without an audio manager it reads AUDIO ON.
    if (engine::Text* label = soundBtnText.get())
        label->text = music && music->IsBackgroundMusicEnabled() ? AudioOff : AudioOn;
    PauseGame(true);
    // Offered only once the tutorial is complete, and not inside the tutorial level, where it
    // would load the same scene again.
    EnableTutorialButton(MatchHooks::IsTutorialComplete()() && !InTutorialScene());
    SetActive(Btn_Restart.get(), !InTutorialScene());
    SetActive(TutorialUI.get(), false);
    // Cleared on each showing, so that an earlier exit to the lobby does not stop a tutorial pause
    // from being restored.
    LeaveGame = false;
}

void UI_PauseScreenUI::OnDisable() {
    // Makes a disable without a preceding enable do nothing, so the game is not resumed by a
    // screen that never showed.
    if (!shown_) return;
    shown_ = false;
    PauseGame(false);
    kv_UtilityHelper::LockCursor(true);
    if (auto* crosshair = FindImplementation<IMatchCrosshair>()) crosshair->ShowCrosshair(true);
    const kv_GameManager* gm = kv_GameManager::Instance();
    if (gm && gm->ShowTutorial) {
        SetActive(TutorialUI.get(), true);
        // A tutorial step that waits for the player keeps the game paused.
        if (TutorialHandler::GamePaused && !LeaveGame) PauseGame(true);
    }
}

void UI_PauseScreenUI::EnableTutorialButton(bool enable) { SetActive(Btn_Tutorial.get(), enable); }

void UI_PauseScreenUI::OnResumeClick() {
    PauseGame(false);
    kv_TouchHelper::OnPause.Invoke(); // the room menu closes the screen
}

void UI_PauseScreenUI::OnLobbyClick() {
    // Set before the load, so that when OnDisable runs afterwards a waiting tutorial step does not
    // pause the game again.
    LeaveGame = true;
    PauseGame(false);
    const kv_GameData* data = kv_GameData::Instance();
    UI_SceneLoadingGameRestart::LoadBehindOverlay(data ? data->MainMenuScene : "MainMenu"); // the saved progress stays
}

void UI_PauseScreenUI::OnClickTutorialButton() {
    PauseGame(false);
    TutorialHandler::ForceTutorial = true;
    UI_SceneLoadingGameRestart::LoadBehindOverlay(TutorialScene);
}

void UI_PauseScreenUI::OnRestartClick() {
    if (platformServices) platformServices->LogSettingsRestartBIEvent(BrawlerGameProgressController::MissionId);
    PauseGame(false);
    // The level reloads from its last saved checkpoint.
    UI_SceneLoadingGameRestart::LoadBehindOverlay(engine::SceneManager::GetActiveScene().name);
}

void UI_PauseScreenUI::OnSoundClick() {
    AudioManager* music = audioManager.get();
    if (!music) return;
    engine::Text* label = soundBtnText.get();
    if (music->IsBackgroundMusicEnabled()) {
        if (label) label->text = AudioOn;
        music->SetBackgroundMusicEnabled(false);
        // The listener volume drops to 0 too, so the button mutes more than the background music.
        engine::AudioListener::volume() = 0.f;
    } else {
        if (label) label->text = AudioOff;
        music->SetBackgroundMusicEnabled(true);
        // The player's stored volume comes back rather than a fixed level; the default from the
        // game data stands in when none is stored, or 1 when there is no game data.
        const kv_GameData* data = kv_GameData::Instance();
        engine::AudioListener::volume() =
            platform::PlayerPrefs::GetFloat(PropertiesKeys::Volume, data ? data->DefaultSettings.DefaultVolume : 1.f);
    }
}

void UI_PauseScreenUI::OnOptionsButtonClicked() {
    if (auto* options = FindImplementation<IOptionsCanvas>()) options->ToggleOptionsCanvas(true);
}
