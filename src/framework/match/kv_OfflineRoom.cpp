/*
 * Starts offline play by way of a network callback. Awake registers the component as a callback
 * target and turns on offline mode, the client answers with OnConnectedToMaster, and that handler
 * creates the room from RoomProperties. If the settings don't ask for offline play, offline mode
 * is turned off and no room is made here.
 */
#include "framework/match/kv_OfflineRoom.h"

#include "engine/Debug.h"
#include "engine/SceneLoader.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"

using platform::NetworkClient;

void kv_OfflineRoom::Awake() {
    // Registration comes first because offline mode reports the connection at once; a target added
    // later would miss it and no room would be created.
    NetworkClient::AddCallbackTarget(this);
    // A level entered from a room that already exists keeps that room and its properties.
    if (NetworkClient::IsConnected() && NetworkClient::InRoom()) return;
    kv_GameData* data = kv_GameData::Instance();
    if (data && data->offlineMode) {
        NetworkClient::SetOfflineMode(true); // reports connected-to-master at once
        if (NetworkClient::NickName().empty()) NetworkClient::SetNickName(OfflinePlayerName);
        if (!networkObjectTemplate.empty()) engine::Instantiate(networkObjectTemplate);
    } else {
        // No room: the match timer sends the player back to the menu.
        NetworkClient::SetOfflineMode(false);
    }
}

void kv_OfflineRoom::OnDestroy() { NetworkClient::RemoveCallbackTarget(this); }

platform::PropertyTable kv_OfflineRoom::RoomProperties() const {
    std::string sceneName, showName;
    if (kv_GameData* data = kv_GameData::Instance(); data && !data->AllScenes.empty()) {
        sceneName = data->AllScenes.front().RealSceneName;
        showName = data->AllScenes.front().ShowName;
    }
    // The mode is stored by name and the round style as an int, the forms in which RoomGameMode
    // and kv_RoomSettings::GetRoomInfo read them back. With no scenes in the settings, both scene
    // names are empty strings.
    return {{PropertiesKeys::TimeRoomKey, 9989},
            {PropertiesKeys::GameModeKey, std::string(GameModeName(gameMode))},
            {PropertiesKeys::SceneNameKey, sceneName},
            {PropertiesKeys::RoomRoundKey, static_cast<int>(RoundStyle::OneMacht)},
            {PropertiesKeys::TeamSelectionKey, autoTeamSelection},
            {PropertiesKeys::CustomSceneName, showName},
            {PropertiesKeys::RoomGoal, 100},
            {PropertiesKeys::RoomFriendlyFire, false},
            {PropertiesKeys::MaxPing, 1000},
            {PropertiesKeys::RoomPassword, std::string()},
            {PropertiesKeys::WithBotsKey, withBots}};
}

void kv_OfflineRoom::OnConnectedToMaster() {
    engine::Debug::Log("Offline Connected to Master");
    platform::RoomOptions options;
    options.IsVisible = true;
    options.IsOpen = true;
    options.MaxPlayers = maxPlayers;
    options.CustomRoomProperties = RoomProperties();
    NetworkClient::CreateRoom(RoomName, options);
}
