#pragma once
// Reads the room's options when the level starts, applies the user's quality settings and
// chooses the local player's team, which spawns the player.
#include "engine/Object.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_MatchTimeManager;
class kv_GameData;

class kv_RoomSettings : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_RoomSettings)
public:
    int Team_1_Score = 0;
    int Team_2_Score = 0;
    bool AutoTeamSelection = false;
    engine::Ref<kv_MatchTimeManager> TimeManager;
    GameMode currentGameMode = GameMode::BRAWLER;
    int GameGoal = 0;
    kv_GameData* GameData = nullptr;

    kv_RoomSettings();
    static kv_RoomSettings* Instance();

    void Awake() override;
    void OnDestroy() override;

    // Team scores to 0 (master) and the local player's match properties reset.
    void ResetRoom();
    // Single player: always Team1 (FFA: All); spawns the player unless the mode waits.
    void SelectTeamAutomatically();

private:
    void GetRoomInfo();
};
