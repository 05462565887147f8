/*
 * Prepares the local player for the match. Awake resets the match properties, copies the room's
 * options into fields, applies the saved quality and volume, then schedules the team choice by
 * name. SelectTeamAutomatically later picks the smaller team, updates the HUD and either spawns
 * the player through the game manager or leaves the player waiting for the round to end. The later
 * steps rely on GameData, TimeManager and currentGameMode having been filled in first.
 */
#include "framework/match/kv_RoomSettings.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/media/Audio.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

using platform::NetworkClient;
using platform::PlayerPrefs;

namespace {
engine::Ref<kv_RoomSettings> g_instance;
}

// Invoke finds the method by this string, so it must match the name used in Awake.
kv_RoomSettings::kv_RoomSettings() { RegisterMethod("SelectTeamAutomatically", [this] { SelectTeamAutomatically(); }); }

kv_RoomSettings* kv_RoomSettings::Instance() {
    if (!g_instance) g_instance = engine::Ref<kv_RoomSettings>(engine::FindObjectOfType<kv_RoomSettings>());
    return g_instance.get();
}

void kv_RoomSettings::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    if (g_instance.get() == this) g_instance.reset();
}

void kv_RoomSettings::Awake() {
    kv_UpdatableBehaviour::Awake();
    GameData = kv_GameData::Instance();
    // ResetRoom and GetRoomInfo use the current room directly; without a room or settings asset
    // the fields keep their defaults and no team choice is scheduled.
    if (!NetworkClient::InRoom() || !GameData) return;
    // Must be set before GetRoomInfo, which writes the round style into the timer.
    TimeManager = engine::Ref<kv_MatchTimeManager>(GetComponent<kv_MatchTimeManager>());
    ResetRoom();
    GetRoomInfo();

    engine::QualitySettings::SetQualityLevel(PlayerPrefs::GetInt(PropertiesKeys::Quality, 3));
    engine::AudioListener::volume() = PlayerPrefs::GetFloat(PropertiesKeys::Volume, 1.f);
    engine::QualitySettings::anisotropicFiltering() =
        engine::AnisotropicFilteringOf(PlayerPrefs::GetInt(PropertiesKeys::Aniso, 2));

    IMatchHud* hud = FindImplementation<IMatchHud>();
    // BRAWLER picks a team whatever the room's auto-selection option says. Other modes do so when
    // the option is on, after three seconds; with it off, nothing is scheduled here.
    if (currentGameMode == GameMode::BRAWLER) {
        if (hud) hud->ShowAutoTeamPanel(true);
        Invoke("SelectTeamAutomatically", 0.f); // the next frame
    } else if (AutoTeamSelection) {
        if (hud) hud->ShowAutoTeamPanel(true);
        Invoke("SelectTeamAutomatically", 3.f);
    }
}

// Needs a current room. Missing properties fall back to round style 0, no auto-selection and a
// goal of 0; the properties written by kv_OfflineRoom give a goal of 100.
void kv_RoomSettings::GetRoomInfo() {
    const platform::PropertyTable& p = NetworkClient::CurrentRoom()->CustomProperties();
    currentGameMode = GetGameMode();
    if (kv_MatchTimeManager* timer = TimeManager.get())
        timer->roundStyle = static_cast<RoundStyle>(platform::GetProperty<int>(p, PropertiesKeys::RoomRoundKey, 0));
    AutoTeamSelection = platform::GetProperty<bool>(p, PropertiesKeys::TeamSelectionKey, false);
    GameGoal = platform::GetProperty<int>(p, PropertiesKeys::RoomGoal, 0);
}

void kv_RoomSettings::ResetRoom() {
    // Team scores belong to the room, so the master alone resets them, while each client resets
    // its own player's properties below.
    if (NetworkClient::IsMasterClient())
        NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::Team1Score, 0}, {PropertiesKeys::Team2Score, 0}});
    platform::PropertyTable player{{PropertiesKeys::KillsKey, 0},
                                   {PropertiesKeys::DeathsKey, 0},
                                   {PropertiesKeys::ScoreKey, 0},
                                   {PropertiesKeys::UserRole, GameData ? GameData->RolePrefix() : std::string()}};
    // Under the other join methods the player's existing team property is left untouched.
    if (GameData && GameData->lobbyJoinMethod == LobbyJoinMethod::WaitingRoom)
        player[PropertiesKeys::TeamKey] = std::string(TeamName(Team::None));
    NetworkClient::LocalPlayer()->SetCustomProperties(player);
}

void kv_RoomSettings::SelectTeamAutomatically() {
    // FFA keeps this value, since there are no sides to balance.
    Team team = Team::All;
    if (currentGameMode != GameMode::FFA) {
        int team1 = 0, team2 = 0;
        for (platform::NetPlayer* p : NetworkClient::PlayerList()) {
            const Team t = kv_Extensions::GetPlayerTeam(p);
            team1 += t == Team::Team1;
            team2 += t == Team::Team2;
        }
        // The smaller team is chosen and a tie goes to Team1: counts of 3 and 2 give Team2, while
        // 2 and 2, or 0 and 0, give Team1.
        team = team2 < team1 ? Team::Team2 : Team::Team1;
    }

    IMatchHud* hud = FindImplementation<IMatchHud>();
    if (hud) {
        if (currentGameMode == GameMode::FFA)
            hud->ShowKillFeedMessage(NetworkClient::NickName() + " " + MatchHooks::GameText()("JoinedInMatch"), false);
        else
            hud->ShowKillFeedMessage(MatchHooks::GameText()("JoinIn") + " " + TeamName(team), true);
        // Closed before the game manager is looked up, so the panel disappears even when spawning
        // turns out to be impossible.
        hud->ShowAutoTeamPanel(false);
    }

    kv_GameManager* gm = kv_GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("The team was chosen but the level has no game manager to spawn the player.");
        return;
    }
    // The loop doesn't stop at a match, so with duplicate entries for a mode the last one applies.
    const GameModesEnabled* entry = nullptr;
    if (GameData)
        for (const GameModesEnabled& m : GameData->gameModes)
            if (m.gameMode == currentGameMode) entry = &m;
    if (!entry)
        engine::Debug::LogWarning(std::string("The settings asset has no entry for game mode ") +
                                  GameModeName(currentGameMode) + "; the player spawns after the team choice.");
    // Waiting applies just while a match is being played; in another state the player spawns at
    // once. The waiting player is still given the team, so the choice isn't lost, but SpawnPlayer
    // is not called here.
    if (entry && entry->onRoundStartedSpawn == GameModesEnabled::OnRoundStartedSpawn::WaitUntilRoundFinish &&
        gm->GameMatchState == MatchState::Playing) {
        if (kv_RoomMenu* menu = kv_RoomMenu::Instance(); menu && menu->onWaitUntilRoundFinish)
            menu->onWaitUntilRoundFinish(team);
        gm->SetLocalPlayerToTeam(team);
        return;
    }
    gm->SpawnPlayer(team);
}
