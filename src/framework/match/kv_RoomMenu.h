#pragma once
// The level's room menu: pause, the player HUD's visibility around spawn and death, the
// kit scoreboard, and leaving the room.
#include <functional>

#include "engine/input/KeyCode.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_GameManager;

class kv_RoomMenu : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_RoomMenu)
public:
    bool isPlaying = false;
    bool ShowWarningPing = false;
    bool showMenu = false;
    bool isFinish = false;
    bool SpectatorMode = false;
    bool WaitForSpectator = false; // a spawn is held for spectating
    float m_sensitive = 0.f;
    float SensitivityAim = 0.f;
    static inline int PlayerClass = 0;
    engine::KeyCode ScoreboardKey = engine::KeyCode::Tab;
    engine::KeyCode PauseMenuKey = engine::KeyCode::Escape;
    float DelayLeave = 0.f;
    bool isCursorLocked = false;
    bool isApplicationQuitting = false;
    bool imv = false;
    bool imh = false;
    // Called with the chosen team when the mode waits for the round's end before spawning.
    std::function<void(Team)> onWaitUntilRoundFinish;

    static kv_RoomMenu* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    // The pause button (the touch hub calls it) and the pause key.
    void OnPause();
    int WeaponCameraFov() const;
    // The kit menu's leave action.
    void LeftOfRoom();

private:
    void OnLocalSpawn();
    void OnLocalDeath();
    void OnLeftRoom();
    void SetPlayerHud(bool visible);
    IMatchHud* Hud();
    IMatchAccount* Account();

    InterfaceRef<IMatchHud> hud_;
    InterfaceRef<IMatchAccount> account_;
    bool scoreboardShown_ = false;
    bool pauseOpen_ = false;
};
