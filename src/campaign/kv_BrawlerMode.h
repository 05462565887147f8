#pragma once
// The campaign level's game-mode logic (BRAWLER): it registers with the game manager,
// arms the win check at the first playing frame (every enemy present then must die),
// runs the short final countdown after the win and hands the level's end to the match
// timer. Losing is the match timer's business (the round time runs out).
#include <memory>
#include <vector>

#include "campaign/CampaignPlatform.h"
#include "campaign/WinConditions.h"
#include "framework/match/IGameMode.h"
#include "framework/match/kv_RoomBehaviour.h"

class kv_BrawlerMode : public kv_RoomBehaviour, public IGameMode {
public:
    static constexpr const char* FinalCountdownMethod = "FinalCountdown";
    static constexpr float CountdownStart = 2.f;

    std::vector<std::unique_ptr<WinConditionEvent>> winConditionEvents;
    std::unique_ptr<GameWinCheckSystem> gameWinCheckSystem;
    bool isInitialized = false;
    bool allEnemiesEliminated = false;
    float m_countdown = CountdownStart;
    std::shared_ptr<ICampaignPlatform> platformServices;

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // Called by name every second once the level is won.
    void FinalCountdown();

    // IGameMode
    void Initialize() override;
    void OnFinishTime(bool) override {}
    void OnLocalPoint(int, Team) override {}
    void OnLocalPlayerKill() override {}
    void OnLocalPlayerDeath() override {}
    void OnOtherPlayerEnter(platform::NetPlayer*) override {}
    void OnOtherPlayerLeave(platform::NetPlayer*) override {}
    void OnRoomPropertiesUpdate(const platform::PropertyTable&) override {}
    bool isLocalPlayerWinner() const override { return allEnemiesEliminated; }

private:
    void ArmWinConditions();
    void OnWon();
};
