/*
 * Answers the kit's questions about the match by reading the networking client and the current
 * room's properties. The game mode is parsed from the room and kept per behaviour once found,
 * while the static queries read the client or the game manager on each call.
 */
#include "framework/match/kv_RoomBehaviour.h"

#include "engine/GameObject.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetworkClient.h"

using platform::NetworkClient;

namespace {
std::optional<GameMode> RoomGameMode() {
    const platform::NetRoom* room = NetworkClient::CurrentRoom();
    if (!room) return std::nullopt;
    auto name = platform::GetProperty<std::string>(room->CustomProperties(), PropertiesKeys::GameModeKey);
    return name ? GameModeFromName(*name) : std::nullopt;
}
} // namespace

// The connection test precedes the cache, so a behaviour that has left the room gets BRAWLER even
// with another mode cached. A missing or unknown mode name caches nothing: mGameMode is returned
// and the room is asked again next time.
GameMode kv_RoomBehaviour::GetGameMode() {
    if (!NetworkClient::IsConnected() || !NetworkClient::InRoom()) return GameMode::BRAWLER;
    if (GameModeDownloaded) return mGameMode;
    if (auto mode = RoomGameMode()) {
        mGameMode = *mode;
        GameModeDownloaded = true;
    }
    return mGameMode;
}

GameMode kv_RoomBehaviour::CurrentGameMode() {
    if (!NetworkClient::IsConnected() || !NetworkClient::InRoom()) return GameMode::BRAWLER;
    // With no behaviour to supply mGameMode, a room without a readable mode counts as FFA.
    return RoomGameMode().value_or(GameMode::FFA);
}

// False without a game manager, whereas GetGameMode answers BRAWLER outside a room.
bool kv_RoomBehaviour::IsBrowlerMode() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm && gm->GetGameMode() == GameMode::BRAWLER;
}

engine::Transform* kv_RoomBehaviour::Root() const { return transform() ? transform()->root() : nullptr; }

bool kv_RoomBehaviour::isConnected() { return NetworkClient::IsConnected(); }
bool kv_RoomBehaviour::isRoomReady() { return NetworkClient::InRoom(); }

platform::NetworkView* kv_RoomBehaviour::networkView() const {
    return networkView_.Get([this] { return GetComponent<platform::NetworkView>(); });
}

bool kv_RoomBehaviour::isMine() const {
    const platform::NetworkView* view = networkView();
    return !view || view->IsMine();
}

Team kv_RoomBehaviour::myTeam() { return kv_Extensions::GetPlayerTeam(NetworkClient::LocalPlayer()); }

std::string kv_RoomBehaviour::LocalName() {
    return NetworkClient::IsConnected() ? NetworkClient::NickName() : std::string("None");
}
