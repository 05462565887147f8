#pragma once
// What the match layer needs from subsystems above it. Each such piece implements the
// interface on one of its components (found through the engine's index, so it is gone with
// its scene) or installs a static hook; without them the match layer behaves as a level
// without those pieces does. Seams.h lists which piece binds each.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Transform.h"
#include "framework/events/Multicast.h"

// The campaign's progress controller: saved progress of the level.
class IMatchProgress {
public:
    virtual ~IMatchProgress() = default;
    // Progress since the last cleared checkpoint can be used (the player spawns there).
    virtual bool CanUseSavedData() const = 0;
    virtual glm::vec3 CheckpointSpawnPosition() const = 0;
    virtual glm::quat CheckpointSpawnRotation() const = 0;
    // Seconds of the round already spent before the last saved checkpoint.
    virtual float LastCheckpointTime() const = 0;
    virtual int RespawnCount() const = 0;
    virtual int LastCheckpointVisited() const = 0;
    virtual int CurrentCampId() const = 0;
    // Killed enemies per enemy type name, in order of first appearance.
    virtual std::vector<std::pair<std::string, int>> GetKillsList() const = 0;
};

// The in-match UI references: HUD, fades, menus and the kit's presentation pieces.
class IMatchHud {
public:
    virtual ~IMatchHud() = default;
    virtual void SetPlayerHudVisible(bool visible) = 0;
    virtual void FadeFromBlack() = 0;
    // The final fade; it loads the settings asset's main-menu scene when done.
    virtual void StartFinalFade() = 0;
    // Opens or closes the pause menu (the campaign's, or the kit room menu in other modes);
    // returns whether it is open now.
    virtual bool TogglePauseMenu(bool brawler) = 0;
    // The options canvas is open and holds the settings menu.
    virtual bool IsSettingsMenuOpen() const = 0;
    virtual void SaveAndCloseSettingsMenu() = 0;
    virtual void ShowScoreboard(bool show) = 0;
    virtual void ShowAutoTeamPanel(bool show) = 0;
    virtual void ShowMatchInformation() = 0;
    virtual void ShowKillFeedMessage(const std::string& message, bool teamHighlight) = 0;
    virtual void SetTimeText(const std::string& text) = 0;
    virtual void ShowCountdown(int value) = 0;
    virtual void ShowResults() = 0;
    virtual void SetRoomCameraActive(bool active) = 0;
};

// The kit's team-mode and chat pieces of the in-match UI: the team score panel, the end of
// round text, the chat's text and panel. Neither the team mode nor the chat runs in a
// shipped scene, so no scene waits for it.
class IRoomHud {
public:
    virtual ~IRoomHud() = default;
    virtual void ShowTeamScorePanel(bool show) = 0;
    virtual void SetTeamScores(int team1, int team2) = 0;
    // The winning team's name, or the no-winner text.
    virtual void ShowRoundEndText(const std::string& winnerName) = 0;
    virtual void SetChatText(const std::string& text) = 0;
    virtual void ShowChatPanel() = 0;
    virtual void HideChatPanel(float fadeOutSeconds) = 0;
};

// The kit crosshair.
class IMatchCrosshair {
public:
    virtual ~IMatchCrosshair() = default;
    virtual void ShowCrosshair(bool show) = 0;
};

// The camera director's free-look cameras (combat and action).
class IMatchCameraRig {
public:
    virtual ~IMatchCameraRig() = default;
    virtual void SetFreeLookYaw(float yawDegrees) = 0;
};

// The objective marker's target and distance display.
class IObjectiveMarker {
public:
    virtual ~IObjectiveMarker() = default;
    virtual engine::Transform* MarkerTarget() const = 0;
    virtual void SetDistanceToTarget(float distance) = 0;
};

// Readouts of the local player's health and stamina components.
class IHealthReadout {
public:
    virtual ~IHealthReadout() = default;
    virtual float CurrentHealth() const = 0;
};
class IStaminaReadout {
public:
    virtual ~IStaminaReadout() = default;
    virtual float CurrentStamina() const = 0;
};

// The platform services' analytics, as the match timer reports a level's end and rests.
struct MissionReport {
    std::string missionId;
    int lastCheckpoint = 0;
    int campId = 0;
    int health = 0;
    int stamina = 0;
    std::string timeText;
    std::vector<std::pair<std::string, int>> kills; // per enemy type name
    int honor = 0;                                  // success only
};
class IMatchAnalytics {
public:
    virtual ~IMatchAnalytics() = default;
    virtual void MissionSuccess(const MissionReport& report) = 0;
    virtual void MissionFailed(const MissionReport& report) = 0;
    virtual void CampfireResting(const MissionReport& report) = 0;
};

// The kit account client's match bookkeeping.
class IMatchAccount {
public:
    virtual ~IMatchAccount() = default;
    virtual void StartPlayTimeRecording() = 0;
    virtual void StopPlayTimeRecording() = 0;
    virtual void SaveMatchStats(int score, int kills, int deaths) = 0;
};

// Static hooks of the pieces above, with the answers a level without them gives.
struct MatchHooks {
    // The tutorial flow: complete (true) unless it says otherwise; forced (false).
    static std::function<bool()>& IsTutorialComplete();
    static std::function<bool()>& ForceTutorial();
    // The front end's equipped character skin (a template name); "" for none.
    static std::function<std::string()>& EquippedCharacterSkin();
    // The game-texts table; the key itself without one.
    static std::function<std::string(const std::string& key)>& GameText();
    // The game-texts table's bot first names; none without it (bots get numbered names).
    static std::function<std::vector<std::string>()>& BotFirstNames();
    // The honor road's honor for a score; 0 without it.
    static std::function<float(float score)>& HonorFromScore();

    // Declares the match layer's seams.
    static void DeclareSeams();
};

// The resting system's start and end, raised by the camp-fire resting of the campaign.
struct RestingEvents {
    static inline Velqo::Framework::Events::Multicast<> OnRestingStarted;
    static inline Velqo::Framework::Events::Multicast<> OnRestingCompleted;
};
