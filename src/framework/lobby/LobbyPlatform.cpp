#include "framework/lobby/LobbyPlatform.h"

std::shared_ptr<ILobbyPlatform>& ILobbyPlatform::Current() {
    static std::shared_ptr<ILobbyPlatform> current;
    return current;
}

bool& LobbyAccountHooks::ForceSignInScene() {
    static bool force = false;
    return force;
}
std::optional<std::string>& LobbyAccountHooks::AccountUserName() {
    static std::optional<std::string> name;
    return name;
}
std::optional<int>& LobbyAccountHooks::AccountCoins() {
    static std::optional<int> coins;
    return coins;
}
void LobbyAccountHooks::Reset() {
    ForceSignInScene() = false;
    AccountUserName().reset();
    AccountCoins().reset();
}

std::function<void(float)>& LobbyAudioHooks::BackgroundVolume() {
    static std::function<void(float)> set;
    return set;
}

bool& LobbyKickFlags::Kicked() {
    static bool flag = false;
    return flag;
}
bool& LobbyKickFlags::PingKicked() {
    static bool flag = false;
    return flag;
}
bool& LobbyKickFlags::AfkKicked() {
    static bool flag = false;
    return flag;
}
void LobbyKickFlags::Reset() { Kicked() = PingKicked() = AfkKicked() = false; }
