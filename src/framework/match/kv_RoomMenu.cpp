/*
 * Drives the in-match menu from three sides: key polling in OnUpdate, spawn and death events, and
 * the room's left event. It acts on the UI and the account through interfaces found at run time,
 * and does without them when they are absent. Leaving runs in two steps: LeftOfRoom saves the
 * stats and asks the client to leave, then OnLeftRoom stops the match and starts the fade or loads
 * the main menu.
 */
#include "framework/match/kv_RoomMenu.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/input/Input.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomCallbacks.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

using platform::NetworkClient;

namespace {
engine::Ref<kv_RoomMenu> g_instance;
}

kv_RoomMenu* kv_RoomMenu::Instance() {
    if (!g_instance) g_instance = engine::Ref<kv_RoomMenu>(engine::FindObjectOfType<kv_RoomMenu>());
    return g_instance.get();
}

void kv_RoomMenu::Awake() {
    // Outside a room no play time is recorded and the HUD is left alone; OnEnable still registers
    // the behaviour for updates.
    if (!NetworkClient::InRoom()) return;
    kv_UpdatableBehaviour::Awake();
    if (IMatchAccount* account = Account()) account->StartPlayTimeRecording();
    ShowWarningPing = false;
    showMenu = true;
    // The player HUD stays hidden until OnLocalSpawn shows it.
    SetPlayerHud(false);
}

void kv_RoomMenu::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &kv_RoomMenu::OnLocalSpawn});
    kv_EventHandler::onLocalPlayerDeath.Add({this, &kv_RoomMenu::OnLocalDeath});
    // Without the relay bound to the client, onLeftRoom would not be raised.
    kv_RoomCallbacks::Bind();
    kv_RoomCallbacks::onLeftRoom.Add({this, &kv_RoomMenu::OnLeftRoom});
}

void kv_RoomMenu::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    // Handlers are removed by the same object and method pair that OnEnable added, so a disabled
    // menu isn't called.
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &kv_RoomMenu::OnLocalSpawn});
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &kv_RoomMenu::OnLocalDeath});
    kv_RoomCallbacks::onLeftRoom.Remove({this, &kv_RoomMenu::OnLeftRoom});
}

void kv_RoomMenu::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    // Another menu may already be the remembered instance; this one clears the reference just when
    // it is its own.
    if (g_instance.get() == this) g_instance.reset();
}

// Looked up when first needed: the UI may wake after the menu.
IMatchHud* kv_RoomMenu::Hud() {
    if (!hud_) hud_ = FindImplementation<IMatchHud>();
    return hud_.get();
}

// Searches again on each call until an account is found, so callers must accept null.
IMatchAccount* kv_RoomMenu::Account() {
    if (!account_) account_ = FindImplementation<IMatchAccount>();
    return account_.get();
}

void kv_RoomMenu::SetPlayerHud(bool visible) {
    if (IMatchHud* hud = Hud()) hud->SetPlayerHudVisible(visible);
}

void kv_RoomMenu::OnLocalSpawn() { SetPlayerHud(true); }
void kv_RoomMenu::OnLocalDeath() { SetPlayerHud(false); }

void kv_RoomMenu::OnPause() {
    kv_GameManager* gm = kv_GameManager::Instance();
    // Pausing needs a player who is in play, and is refused after the match has finished and while
    // spectating.
    if (!gm || !gm->EnterInGamePlay || isFinish || SpectatorMode) return;
    IMatchHud* hud = Hud();
    if (!hud) return;
    const bool open = hud->TogglePauseMenu(GetGameMode() == GameMode::BRAWLER);
    // The HUD decides whether the toggle opened or closed the menu. Its answer then drives the
    // cursor lock, the crosshair and the scoreboard block in OnUpdate, which keeps them in step.
    pauseOpen_ = open;
    kv_UtilityHelper::LockCursor(!open);
    if (auto* crosshair = FindImplementation<IMatchCrosshair>()) crosshair->ShowCrosshair(!open);
}

void kv_RoomMenu::OnUpdate() {
    isCursorLocked = !engine::Cursor::visible();
    if (engine::Input::GetKeyDown(PauseMenuKey)) {
        IMatchHud* hud = Hud();
        // In BRAWLER an open settings menu takes the key first: it is saved and closed, and the
        // pause menu is not toggled by that press.
        if (GetGameMode() == GameMode::BRAWLER && hud && hud->IsSettingsMenuOpen())
            hud->SaveAndCloseSettingsMenu();
        else
            OnPause();
    }
    // Evaluated after the pause key, so opening the pause menu with the scoreboard key held hides
    // the scoreboard in the same frame.
    const bool wantScoreboard = engine::Input::GetKey(ScoreboardKey) && !isFinish && !pauseOpen_;
    // The HUD is called on changes alone: holding the key for 60 frames gives one show and, on
    // release, one hide. Without a HUD the flag keeps its old value, so the call is tried again
    // next frame.
    if (wantScoreboard != scoreboardShown_)
        if (IMatchHud* hud = Hud()) {
            hud->ShowScoreboard(wantScoreboard);
            scoreboardShown_ = wantScoreboard;
        }
    // OnPause refuses spectators, so releasing Escape is what frees their cursor.
    if (SpectatorMode && engine::Input::GetKeyUp(engine::KeyCode::Escape)) kv_UtilityHelper::LockCursor(false);
}

int kv_RoomMenu::WeaponCameraFov() const {
    const kv_GameData* data = kv_GameData::Instance();
    // The player's saved value wins, then the settings asset's default, then 60.
    return platform::PlayerPrefs::GetInt(PropertiesKeys::WeaponFov, data ? data->DefaultSettings.DefaultWeaponFoV : 60);
}

void kv_RoomMenu::LeftOfRoom() {
    // Stats are read from the local player's room properties, so they are saved before the room is
    // left. Stopping the recording pairs with the start in Awake.
    if (IMatchAccount* account = Account()) {
        platform::NetPlayer* me = NetworkClient::LocalPlayer();
        const auto& p = me->CustomProperties();
        account->SaveMatchStats(kv_Extensions::GetPlayerScore(me), platform::GetProperty<int>(p, PropertiesKeys::KillsKey, 0),
                                platform::GetProperty<int>(p, PropertiesKeys::DeathsKey, 0));
        account->StopPlayTimeRecording();
    }
    // A connected client continues in OnLeftRoom once the room is left; a disconnected one goes
    // straight to the main menu.
    if (NetworkClient::IsConnected()) {
        NetworkClient::LeaveRoom();
    } else if (kv_GameData* data = kv_GameData::Instance()) {
        kv_UtilityHelper::LoadLevel(data->MainMenuScene);
    }
}

void kv_RoomMenu::OnLeftRoom() {
    engine::Debug::Log("Local client left the room");
    NetworkClient::SetMessageQueueRunning(false);
    // The match timer must not go on acting on a room the player has left.
    if (auto* timer = GetComponent<kv_MatchTimeManager>()) timer->SetEnabled(false);
    if (IMatchHud* hud = Hud()) {
        hud->StartFinalFade();
    } else if (kv_GameData* data = kv_GameData::Instance()) {
        // Without the in-match UI there is no fade to wait for.
        kv_UtilityHelper::LoadLevel(data->MainMenuScene);
    }
}
