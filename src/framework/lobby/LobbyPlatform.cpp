#include "framework/lobby/LobbyPlatform.h"

#include "engine/SessionState.h"

std::shared_ptr<ILobbyPlatform>& ILobbyPlatform::Current() {
    static std::shared_ptr<ILobbyPlatform> current;
    return current;
}

bool& LobbyAccountHooks::ForceSignInScene() {
    static engine::SessionValue<bool> force{false};
    return force.get();
}
std::optional<std::string>& LobbyAccountHooks::AccountUserName() {
    static engine::SessionValue<std::optional<std::string>> name{std::nullopt};
    return name.get();
}
std::optional<int>& LobbyAccountHooks::AccountCoins() {
    static engine::SessionValue<std::optional<int>> coins{std::nullopt};
    return coins.get();
}
void LobbyAccountHooks::Reset() {
    ForceSignInScene() = false;
    AccountUserName().reset();
    AccountCoins().reset();
}

bool& LobbyKickFlags::Kicked() {
    static engine::SessionValue<bool> flag{false};
    return flag.get();
}
bool& LobbyKickFlags::PingKicked() {
    static engine::SessionValue<bool> flag{false};
    return flag.get();
}
bool& LobbyKickFlags::AfkKicked() {
    static engine::SessionValue<bool> flag{false};
    return flag.get();
}
void LobbyKickFlags::Reset() { Kicked() = PingKicked() = AfkKicked() = false; }
