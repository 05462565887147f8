#pragma once
// What a game-mode logic implements; the game manager holds the one registered for the match.
#include "framework/match/MatchTypes.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetworkTypes.h"

class IGameMode {
public:
    virtual ~IGameMode() = default;
    virtual void Initialize() = 0;
    virtual void OnFinishTime(bool gameOver) = 0;
    virtual void OnLocalPoint(int points, Team teamToAddPoint) = 0;
    virtual void OnLocalPlayerKill() = 0;
    virtual void OnLocalPlayerDeath() = 0;
    virtual void OnOtherPlayerEnter(platform::NetPlayer* newPlayer) = 0;
    virtual void OnOtherPlayerLeave(platform::NetPlayer* otherPlayer) = 0;
    virtual void OnRoomPropertiesUpdate(const platform::PropertyTable& propertiesThatChanged) = 0;
    virtual bool isLocalPlayerWinner() const = 0;
};
