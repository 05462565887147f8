#pragma once
// The level's game manager: the match state, the registered game-mode logic, the spawn
// points, the local player and its actor record, the other actors, and pause.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "framework/match/IGameMode.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/MatchRecords.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "platform/network/NetworkCallbacks.h"

namespace engine {
class Collider;
}

// The collider belongs to the local player's object (or one of its children).
bool IsLocalPlayerCollider(const engine::Collider* other);

class kv_GameManager : public kv_RoomBehaviour, public platform::INetworkCallbacks {
public:
    static inline int LocalPlayerViewID = 0;
    static inline int SuicideCount = 0;
    static inline bool Joined = false; // the local player has spawned once in this level

    int Headshots = 0;
    InterfaceRef<IGameMode> GameModeLogic;
    bool GameFinish = false; // the round time has finished
    engine::Ref<engine::GameObject> LocalPlayer;
    MatchState GameMatchState = MatchState::Starting;
    bool DrawSpawnPoints = true;
    std::vector<engine::Ref<engine::Transform>> AllSpawnPoints, AISpawnPoints, ReconSpawnPoint, DeltaSpawnPoint;
    int currentReconSpawnPoint = 0, currentDeltaSpawnPoint = 0;
    std::vector<platform::NetPlayer*> connectedPlayerList;
    bool EnterInGamePlay = false; // the match information banner was shown
    std::vector<ORVOPlayerPtr> OthersActorsInScene;
    ORVOPlayerPtr LocalActor = std::make_shared<ORVOPlayer>();
    Team LocalPlayerTeam = Team::None;
    bool spawnInQueque = false;
    int WaitingPlayersAmount = 1;
    float StartPlayTime = 0.f;
    bool registered = false;
    bool ShowTutorial = false;
    engine::Ref<engine::GameObject> TutorialHandlerObject;
    engine::Ref<engine::GameObject> MiniMapCanvas;

    static constexpr const char* MatchStateRpc = "RPCMatchState";

    kv_GameManager();
    static kv_GameManager* Instance();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnDisconnected(platform::DisconnectCause cause) override;

    // game mode
    // Registers the match's one logic when `mode` is the current game mode.
    bool IsGameMode(GameMode mode, IGameMode* logic);
    void SetGameState(MatchState state);
    void SetPoint(int points, Team team);
    void OnLocalPlayerKill();
    void OnGameTimeFinish(bool gameOver);
    bool isLocalPlayerWinner() const;
    void PauseGame(bool pause);

    // spawning
    bool SpawnPlayer(Team team);
    bool SpawnPlayerModel(Team team);
    void AfterSpawnSetup();
    engine::Transform* GetAnSpawnPoint();
    engine::Transform* GetAnTeamSpawnPoint(Team team, bool sequential = false);
    void RegisterSpawnPoint(engine::Transform* point, Team team);
    void UnregisterSpawnPoint(engine::Transform* point);
    void DestroyPlayer();
    void SetLocalPlayerToTeam(Team team);

    // actors
    ORVOPlayerPtr FindActor(const std::string& name) const;
    ORVOPlayerPtr FindActor(const platform::NetworkView* view) const;
    ORVOPlayerPtr GetORVOPlayer(const std::string& name) const;
    static bool isLocalAlive();
    static void SetLocalAlive(bool alive);
    void OnRemoteActorChange(const std::string& actorName, ORVOPlayerPtr record, bool spawning);

    void SetScreenResolution(bool force);

private:
    void ConnectLogic();
    void DisconnectLogic();
    void SpawnPlayerWithCurrentTeam();
    std::vector<engine::Ref<engine::Transform>>* SpawnList(Team team);

    std::vector<std::function<void()>> logicDisconnects_; // undo the logic's hub and room connections
    GameMode logicMode_ = GameMode::BRAWLER;
    bool warnedNoView_ = false;
    InterfaceRef<IObjectiveMarker> objectiveMarker_;
};
