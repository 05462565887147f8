/*
 * Holds the menu's process-wide links to the online services: the adapter, the account hooks and
 * the kick flags. Each accessor returns a reference to a function-local static, so callers read
 * and assign through the same call, and the value is created on first use.
 */
#include "framework/lobby/LobbyPlatform.h"

#include "engine/SessionState.h"

std::shared_ptr<ILobbyPlatform>& ILobbyPlatform::Current() {
    // Starts null, so callers must test it before use, as LoadingScreenScript does.
    static std::shared_ptr<ILobbyPlatform> current;
    return current;
}

std::function<bool()>& LobbyAccountHooks::ForceSignInScene() {
    static engine::SessionValue<std::function<bool()>> force{[] { return false; }};
    return force.get();
}
std::function<std::optional<std::string>()>& LobbyAccountHooks::AccountUserName() {
    static engine::SessionValue<std::function<std::optional<std::string>()>> name{[] { return std::optional<std::string>(); }};
    return name.get();
}
std::function<std::optional<int>()>& LobbyAccountHooks::AccountCoins() {
    static engine::SessionValue<std::function<std::optional<int>()>> coins{[] { return std::optional<int>(); }};
    return coins.get();
}
// Puts back callable defaults rather than empty functions, since calling an empty std::function
// throws.
void LobbyAccountHooks::Reset() {
    ForceSignInScene() = [] { return false; };
    AccountUserName() = [] { return std::optional<std::string>(); };
    AccountCoins() = [] { return std::optional<int>(); };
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
