#pragma once
// What the menu needs of the online platform services, which live in a layer above the
// framework: whoever owns the services (the main job, or a test) installs an adapter.
// With none installed the menu behaves as when the services object is missing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The title data's version facts as the version check reads them.
struct LobbyTitleVersions {
    std::string appVersion;
    std::string minVersion;     // as stored; "" when absent
    std::string storeFrontURL;
    bool minVersionKnown = false; // the minimum parsed as a version
    bool appTooOld = false;       // only meaningful when minVersionKnown
};

class ILobbyPlatform {
public:
    virtual ~ILobbyPlatform() = default;
    // The services object exists in the loaded scenes.
    virtual bool Exists() = 0;
    virtual bool IsInitialized() = 0;
    // Starts the sign-in and the service loading; marks the services initialised at once.
    virtual void Initialize() = 0;
    // The session-begin analytics event with the current login method's name.
    virtual void SendSessionBegin() = 0;
    virtual void SendUserNameCreated(const std::string& loginMode, const std::string& name) = 0;
    // The login method in use, as Utilities::getLoginModeString takes it.
    virtual int LoginMode() = 0;
    // None when the title-data service was never made.
    virtual std::optional<LobbyTitleVersions> TitleVersions() = 0;
    // None when the per-player data service was never made or the key is not set.
    virtual std::optional<std::string> GetUserData(const std::string& key) = 0;
    virtual void SetUserData(const std::string& key, const std::string& value) = 0;

    static std::shared_ptr<ILobbyPlatform>& Current();
};

// Hooks of the kit account client (a later subsystem); each answers as when no account
// client exists.
struct LobbyAccountHooks {
    // No account client exists and the login add-on's settings force the sign-in scene.
    static std::function<bool()>& ForceSignInScene();
    // The signed-in, non-guest account's name and coins; none without one.
    static std::function<std::optional<std::string>()>& AccountUserName();
    static std::function<std::optional<int>()>& AccountCoins();
    static void Reset();
};

// Flags the kit's room layer leaves when it sends the player back to the menu: kicked by
// the room's master, for a high ping, for being idle. The menu's LoadSettings shows the
// matching pop-up once and clears the flag.
struct LobbyKickFlags {
    static bool& Kicked();
    static bool& PingKicked();
    static bool& AfkKicked();
    static void Reset();
};
