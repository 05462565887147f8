#pragma once
// Base of the kit's networked behaviours: the match's game mode, the room and the local
// player as the kit code reads them.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/StructureCache.h"
#include "framework/match/MatchTypes.h"
#include "platform/network/NetPlayer.h"

namespace engine {
class Transform;
}
namespace platform {
class NetworkView;
}

class kv_RoomBehaviour : public engine::Component {
public:
    GameMode mGameMode = GameMode::FFA;
    std::vector<platform::NetPlayer*> PlayerList;
    bool GameModeDownloaded = false;

    // BRAWLER while the client is not connected or not in a room; otherwise the room's
    // "rGm" by name (cached once found), else mGameMode.
    GameMode GetGameMode();
    // The same answer without a behaviour's cache.
    static GameMode CurrentGameMode();

    bool isAgainstAI() const { return true; }
    bool isOneTeamMode() { return GetGameMode() == GameMode::FFA; }
    // The game manager exists and runs BRAWLER.
    static bool IsBrowlerMode();

    engine::Transform* Root() const;
    static bool isConnected();
    static bool isRoomReady();
    // The network view of this object is controlled here (true without a view).
    bool isMine() const;
    platform::NetworkView* networkView() const;
    // The local player's "Team" property.
    static Team myTeam();
    // The local player's name; "None" when not connected.
    static std::string LocalName();

private:
    // Asked for by every enemy and the player on each frame.
    engine::StructureCache<platform::NetworkView> networkView_;
};
