#pragma once
// The kit's team game mode CDM: team kills up to the room's goal, the scores in the room
// properties "rTs1" and "rTs2". It registers only when the room plays CDM, so in a campaign
// level it stays idle. A tie has no winner: it is no one's win.
#include "framework/match/IGameMode.h"
#include "framework/match/kv_RoomBehaviour.h"

class kv_CustomDeathMatch : public kv_RoomBehaviour, public IGameMode {
public:
    static constexpr const char* NoOneWonKey = "NoOneWonName";
    static constexpr const char* NoOneWonText = "No One"; // until the game texts table answers

    void Awake() override;

    // Team1 or Team2 when its score is higher, None on a tie.
    static Team GetWinnerTeam();

    // IGameMode
    void Initialize() override;
    void OnFinishTime(bool gameOver) override;
    void OnLocalPoint(int points, Team team) override;
    void OnLocalPlayerKill() override;
    void OnLocalPlayerDeath() override {}
    void OnOtherPlayerEnter(platform::NetPlayer*) override {}
    void OnOtherPlayerLeave(platform::NetPlayer*) override {}
    void OnRoomPropertiesUpdate(const platform::PropertyTable& changed) override;
    bool isLocalPlayerWinner() const override;

private:
    // Outside offline mode, finishes the round once a team reaches the goal.
    void CheckScores();
};
