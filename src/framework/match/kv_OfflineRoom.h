#pragma once
// Puts a level into an offline room of the networking client when the settings asset asks
// for offline play: offline mode, the player's name and the room "Offline Room" with the
// match's room properties.
#include <string>

#include "engine/Component.h"
#include "framework/match/MatchTypes.h"
#include "platform/network/NetworkCallbacks.h"

class kv_OfflineRoom : public engine::Component, public platform::INetworkCallbacks {
public:
    GameMode gameMode = GameMode::BRAWLER;
    bool withBots = false;
    bool autoTeamSelection = false;
    int maxPlayers = 1;
    // The kit's network object, made once per level; empty for none.
    std::string networkObjectTemplate;

    static constexpr const char* RoomName = "Offline Room";
    static constexpr const char* OfflinePlayerName = "Offline Player";

    void Awake() override;
    void OnDestroy() override;
    void OnConnectedToMaster() override;

    // The room properties the offline room is created with.
    platform::PropertyTable RoomProperties() const;
};
