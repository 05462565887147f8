#pragma once
// The menu's start-up: sign-in scene choice, settings asset, fade-in, terms of use,
// reachability, the platform services' start and milestone, the minimum-version check,
// the player name and the home window; and the start of the campaign.
// "Connecting" never connects the networking client here: it means showing the home window.
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/ui/InputField.h"
#include "framework/events/Callback.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/SettingsRecords.h"

class kv_LobbyUI;

class kv_Lobby : public kv_RoomBehaviour {
public:
    static kv_Lobby* Instance();

    std::string playerName;
    std::string CachePlayerName;
    std::string PlayerNamePrefix = "Guest {0}";
    std::string RoomNamePrefix = "PelrinRoom {0}";
    bool terms_conditions_accepted = false;
    bool alreadyLoadHome = false;
    bool AppQuit = false;
    bool serverchangeRequested = false;

    // The kit's room options, shown on the room-option labels (FullSetUp); this program
    // never creates a room with them.
    std::vector<GameModesEnabled> GameModes; // the settings asset's enabled modes
    std::vector<int> maxPlayers{6, 2, 4, 8};
    std::vector<int> RoomTime{600, 300, 900, 1200}; // seconds
    std::vector<int> MaxPing{100, 200, 500, 1000};  // ms
    int players = 0;
    int r_Time = 0;
    int CurrentGameMode = 0;
    int CurrentGameGoal = 0;
    int CurrentScene = 0;
    int CurrentMaxPing = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Public so a control may start the services too.
    void ConnectPlatformService();
    void CheckAppMinVersion();
    void StartSinglePlayerCampaign();
    void SignOut();
    // Stores a quality level the device can carry, never above the settings asset's
    // default; nothing when a quality is stored already, unless `force`.
    static void AutoChooseQualityLevelOnFirstLaunch(bool force);
    // The number of quality steps (0 to 5) whose pixel load the device's fill rate carries.
    static int DeviceQualityLevel();
    void LoadLocalLevel(const std::string& name);
    // The terms pop-up's accept: writes the preference the start-up waits for.
    void AcceptTermsAndConditions();

    void EnterName(engine::InputField& field);
    void EnterPassword(engine::InputField& field);

private:
    engine::Routine FadeIn();
    engine::Routine DoBlackFade(float duration, bool fadeIn);
    engine::Routine ShowLoadingScreen(bool autoHide, float showTime);
    void SetUpGameModes();
    void LoadAndShowSettings();
    void CheckReachability();
    void OnDisconnected(const std::string& cause);
    void OnGameServicesInitialized();
    void SetPlayerName();
    void GoToMainMenu();

    kv_LobbyUI* ui() const;
    bool waitingForServices_ = false;
    Velqo::Framework::Events::ListenerToken servicesToken_;
};
