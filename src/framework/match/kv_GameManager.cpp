/*
 * Runs the local side of a match: it holds the one registered game mode, shares the match state,
 * spawns the local player and keeps records of the actors. A mode registers through IsGameMode,
 * after which room events and local deaths are forwarded to it while the manager is enabled. A
 * spawn runs from SpawnPlayer to SpawnPlayerModel, which creates the networked object and fills
 * LocalActor, and then to AfterSpawnSetup for the HUD, cursor and minimap. Awake creates
 * LocalActor, so it has to run before a spawn.
 */
#include "framework/match/kv_GameManager.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomCallbacks.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/match/kv_SpawnPoint.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

using platform::NetworkClient;
using Velqo::Framework::Events::Callback;

namespace {
engine::Ref<kv_GameManager> g_instance;

void ShowCrosshair(bool show) {
    if (auto* crosshair = FindImplementation<IMatchCrosshair>()) crosshair->ShowCrosshair(show);
}

IMatchHud* Hud() { return FindImplementation<IMatchHud>(); }

// The name set in the settings data wins. A mode that is missing there, or has an empty name,
// falls back to its enumeration name.
std::string ModeDisplayName(GameMode mode) {
    if (kv_GameData* data = kv_GameData::Instance())
        for (const GameModesEnabled& entry : data->gameModes)
            if (entry.gameMode == mode && !entry.ModeName.empty()) return entry.ModeName;
    return GameModeName(mode);
}

// Adds the handler and returns a function that removes it again by its token, since a lambda
// cannot be compared to find it later. The event is captured by reference and must outlive that
// function, which the static event lists do.
template <class... Args, class F>
std::function<void()> Connect(Velqo::Framework::Events::Multicast<Args...>& event, const engine::Object* owner, F fn) {
    Callback<Args...> callback(owner, std::move(fn));
    event.Add(callback);
    return [&event, token = callback.Token()] { event.Remove(token); };
}
} // namespace

kv_GameManager::kv_GameManager() {
    // This handler sets GameMatchState on each client that receives the call, the master included,
    // which is why SetGameState does not assign it after sending.
    RegisterMethod(MatchStateRpc, [this](const engine::MethodArgs& args) {
        GameMatchState = static_cast<MatchState>(engine::MethodArg<int>(args, 0));
    });
    // Registered by name because Awake starts it through a delayed Invoke.
    RegisterMethod("SpawnPlayerWithCurrentTeam", [this] { SpawnPlayerWithCurrentTeam(); });
}

// Climbs from the collider to the root, so a hit on a child of the player's object, however deep,
// counts as the player. False while no local player exists.
bool IsLocalPlayerCollider(const engine::Collider* other) {
    kv_GameManager* gm = kv_GameManager::Instance();
    engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr;
    if (!other || !player) return false;
    for (const engine::Transform* t = other->transform(); t; t = t->parent())
        if (t->gameObject() == player) return true;
    return false;
}

kv_GameManager* kv_GameManager::Instance() {
    // The lookup is repeated whenever the cached reference is empty, so the manager of a newly
    // loaded scene is found on the next call. The result is null when there is none.
    if (!g_instance) g_instance = engine::Ref<kv_GameManager>(engine::FindObjectOfType<kv_GameManager>());
    return g_instance.get();
}

// ---------------------------------------------------------------- lifecycle

void kv_GameManager::Awake() {
    // Awake and OnEnable both register, and the flag makes the second one do nothing. OnDisable
    // clears it, so enabling again registers anew.
    if (!registered) {
        NetworkClient::AddCallbackTarget(this);
        registered = true;
    }
    NetworkClient::SetMessageQueueRunning(true);
    kv_UtilityHelper::BlockCursorForUser = false;
    Joined = false;
    SuicideCount = 0;
    StartPlayTime = engine::Time::time();
    // A fresh record for each manager. The name is set here, while the transform, view and team
    // are filled in by the spawn.
    LocalActor = std::make_shared<ORVOPlayer>();
    LocalActor->isRealPlayer = true;
    LocalActor->Name = NetworkClient::NickName();
    ShowCrosshair(false);
    if (MiniMapCanvas)
        MiniMapCanvas->SetActive(false);
    else
        engine::Debug::Log("Minimap is enabled but not integrated in this map");

    kv_GameData* data = kv_GameData::Instance();
    // With the waiting-room join method a player who already has a team is spawned without further
    // input, 2 seconds after loading. BRAWLER is left out of this path.
    if (GetGameMode() != GameMode::BRAWLER && data && data->lobbyJoinMethod == LobbyJoinMethod::WaitingRoom &&
        myTeam() != Team::None)
        Invoke("SpawnPlayerWithCurrentTeam", 2.f);

    if (TutorialHandlerObject) {
        // The tutorial shows when it is not complete or when it is forced. The first pair of
        // brackets fetches the hook, the second calls it.
        ShowTutorial = !MatchHooks::IsTutorialComplete()() || MatchHooks::ForceTutorial()();
        TutorialHandlerObject->SetActive(ShowTutorial);
    }
}

void kv_GameManager::OnEnable() {
    if (!registered) {
        NetworkClient::AddCallbackTarget(this);
        registered = true;
    }
    kv_EventHandler::RemoteActorsChange.Add({this, &kv_GameManager::OnRemoteActorChange});
    // Connects a mode that registered earlier, such as before the manager was disabled. With no
    // mode yet this does nothing, and IsGameMode connects it later.
    ConnectLogic();
}

void kv_GameManager::Start() {
    engine::Screen::sleepTimeout() = engine::SleepTimeout::NeverSleep;
    if (!GameModeLogic) engine::Debug::LogWarning("No Game Mode has been assigned yet!");
    SetScreenResolution(false);
    // Looked up once and kept, as Update needs it each frame.
    objectiveMarker_ = FindImplementation<IObjectiveMarker>();
}

void kv_GameManager::Update() {
    IObjectiveMarker* marker = objectiveMarker_.get();
    // There is no transform before the first spawn or once the player object is gone, and the
    // distance is then left as it was.
    engine::Transform* actor = LocalActor ? LocalActor->Actor.get() : nullptr;
    if (!marker || !actor) return;
    if (engine::Transform* target = marker->MarkerTarget())
        marker->SetDistanceToTarget(kv_UtilityHelper::Distance(actor->position(), target->position()));
}

// GameModeLogic is kept while its handlers are removed, so OnEnable can connect the same mode
// again.
void kv_GameManager::OnDisable() {
    kv_EventHandler::RemoteActorsChange.Remove({this, &kv_GameManager::OnRemoteActorChange});
    DisconnectLogic();
    NetworkClient::RemoveCallbackTarget(this);
    registered = false;
}

void kv_GameManager::OnDestroy() {
    // May run a second time after a normal disable. That is harmless for the mode's handlers,
    // because DisconnectLogic empties its list.
    OnDisable();
    // Another manager may already be cached, so the reference is cleared only if it is this one.
    if (g_instance.get() == this) g_instance.reset();
}

void kv_GameManager::OnDisconnected(platform::DisconnectCause cause) {
    engine::Debug::Log(std::string("Clean up a bit after server quit, cause: ") + platform::ToString(cause));
    if (kv_GameData* data = kv_GameData::Instance()) kv_UtilityHelper::LoadLevel(data->OnDisconnectScene);
}

// ---------------------------------------------------------------- game mode

bool kv_GameManager::IsGameMode(GameMode mode, IGameMode* logic) {
    // The mode is tested first, so a component for another mode gets false quietly. In a CDM room
    // a CTF component just stays idle, while a second CDM component reaches the error below.
    if (GetGameMode() != mode) return false;
    if (GameModeLogic) {
        engine::Debug::LogError("A GameMode has been assigned before, only 1 game mode can be assigned per match.");
        return false;
    }
    // Must be set before ConnectLogic, which returns at once when there is no mode.
    GameModeLogic = logic;
    logicMode_ = mode;
    ConnectLogic();
    engine::Debug::Log("Game Mode: " + ModeDisplayName(mode));
    return true;
}

void kv_GameManager::ConnectLogic() {
    // Also called from OnEnable: connect once, and only while the manager is enabled.
    if (!GameModeLogic || !logicDisconnects_.empty() || !isActiveAndEnabled()) return;
    kv_RoomCallbacks::Bind();
    // The handlers capture this copy rather than the manager, and resolve it again on each call,
    // so they do nothing once the mode is gone.
    const InterfaceRef<IGameMode> logic = GameModeLogic;
    // Tracked by the logic's component as well: a destroyed mode is never called.
    const engine::Object* owner = dynamic_cast<const engine::Object*>(logic.get());
    logicDisconnects_.push_back(Connect(kv_RoomCallbacks::onPlayerEnteredRoom, owner, [logic](platform::NetPlayer* p) {
        if (IGameMode* l = logic.get()) l->OnOtherPlayerEnter(p);
    }));
    logicDisconnects_.push_back(Connect(kv_RoomCallbacks::onRoomPropertiesUpdate, owner,
                                        [logic](const platform::PropertyTable& changed) {
                                            if (IGameMode* l = logic.get()) l->OnRoomPropertiesUpdate(changed);
                                        }));
    logicDisconnects_.push_back(Connect(kv_RoomCallbacks::onPlayerLeftRoom, owner, [logic](platform::NetPlayer* p) {
        if (IGameMode* l = logic.get()) l->OnOtherPlayerLeave(p);
    }));
    logicDisconnects_.push_back(Connect(kv_EventHandler::onLocalPlayerDeath, owner, [logic] {
        if (IGameMode* l = logic.get()) l->OnLocalPlayerDeath();
    }));
}

void kv_GameManager::DisconnectLogic() {
    for (auto& disconnect : logicDisconnects_) disconnect();
    // Besides dropping the used functions, the empty list is what tells ConnectLogic that it may
    // connect again.
    logicDisconnects_.clear();
}

void kv_GameManager::SetGameState(MatchState state) {
    // Only the master client decides the state. A mode may call this on each client, as CDM does
    // in Initialize, and the calls on the others have no effect.
    if (!NetworkClient::IsMasterClient()) return;
    if (platform::NetworkView* view = networkView()) {
        view->RPC(MatchStateRpc, platform::RpcTarget::All, {static_cast<int>(state)});
        return;
    }
    // Without a view the state cannot be shared, so only this client changes. The flag limits the
    // warning to one per manager.
    if (!warnedNoView_) {
        engine::Debug::LogWarning("The game manager has no network view; the match state is set locally only.");
        warnedNoView_ = true;
    }
    GameMatchState = state;
}

void kv_GameManager::SetPoint(int points, Team team) {
    // logicMode_ is the mode at registration. If the room's mode has changed since, the point is
    // dropped instead of going to the wrong rules.
    if (IGameMode* logic = GameModeLogic.get(); logic && GetGameMode() == logicMode_) logic->OnLocalPoint(points, team);
}

void kv_GameManager::OnLocalPlayerKill() {
    if (IGameMode* logic = GameModeLogic.get()) logic->OnLocalPlayerKill();
}

void kv_GameManager::OnGameTimeFinish(bool gameOver) {
    // Set even when no mode is registered: from now on SpawnPlayer refuses to spawn and shows the
    // room camera instead.
    GameFinish = true;
    if (IGameMode* logic = GameModeLogic.get()) logic->OnFinishTime(gameOver);
}

bool kv_GameManager::isLocalPlayerWinner() const {
    const IGameMode* logic = GameModeLogic.get();
    return logic && logic->isLocalPlayerWinner();
}

void kv_GameManager::PauseGame(bool pause) {
    // Resuming sets the scale to 1, not to the value before the pause, so a slow-motion effect
    // does not survive it. The timer is told separately through its own flag.
    engine::Time::SetTimeScale(pause ? 0.f : 1.f);
    if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) timer->Pause = pause;
    kv_EventHandler::OnGamePause.Invoke(pause);
}

// ---------------------------------------------------------------- spawning

std::vector<engine::Ref<engine::Transform>>* kv_GameManager::SpawnList(Team team) {
    // None, All and AI share the general list here. Points registered for AI are not in it,
    // because RegisterSpawnPoint stores them apart.
    switch (team) {
    case Team::Team1: return &DeltaSpawnPoint;
    case Team::Team2: return &ReconSpawnPoint;
    default: return &AllSpawnPoints;
    }
}

void kv_GameManager::RegisterSpawnPoint(engine::Transform* point, Team team) {
    if (!point) return;
    if (team == Team::AI) {
        AISpawnPoints.emplace_back(point);
        return;
    }
    // A team's point goes into the general list too, so modes without teams can use it. A Team2
    // point thus sits in two lists, an AI point in one.
    AllSpawnPoints.emplace_back(point);
    if (team == Team::Team1) DeltaSpawnPoint.emplace_back(point);
    if (team == Team::Team2) ReconSpawnPoint.emplace_back(point);
}

void kv_GameManager::UnregisterSpawnPoint(engine::Transform* point) {
    // The point's team is not known here, so each of the four lists is searched. References to
    // destroyed points are swept out on the way.
    for (auto* list : {&AllSpawnPoints, &AISpawnPoints, &ReconSpawnPoint, &DeltaSpawnPoint})
        std::erase_if(*list, [point](const auto& r) { return !r || r.get() == point; });
}

engine::Transform* kv_GameManager::GetAnSpawnPoint() {
    std::erase_if(AllSpawnPoints, [](const auto& r) { return !r; });
    if (AllSpawnPoints.empty()) return nullptr;
    // The upper bound of the integer range is exclusive, so the list size can be passed as it is.
    return AllSpawnPoints[engine::Random::Range(0, static_cast<int>(AllSpawnPoints.size()))].get();
}

engine::Transform* kv_GameManager::GetAnTeamSpawnPoint(Team team, bool sequential) {
    auto* list = SpawnList(team);
    std::erase_if(*list, [](const auto& r) { return !r; });
    if (list->empty()) return nullptr;
    const int n = static_cast<int>(list->size());
    if (!sequential) return (*list)[engine::Random::Range(0, n)].get();
    // Team2 has its own counter; the other teams share the second one, even when they draw from
    // the general list.
    int& ring = team == Team::Team2 ? currentReconSpawnPoint : currentDeltaSpawnPoint;
    // The list may have shrunk since the last call. With three points and the counter at 2, the
    // third is returned and the counter goes to 0; if only two were left, 2 would first wrap to 0.
    ring %= n;
    engine::Transform* point = (*list)[ring].get();
    ring = (ring + 1) % n;
    return point;
}

// Returns true only when a new player object exists and its setup has run. The old object is
// destroyed before the GameFinish test, so a respawn asked for after the end removes the body and
// switches to the room camera.
bool kv_GameManager::SpawnPlayer(Team team) {
    if (spawnInQueque) return false;
    if (kv_RoomMenu* menu = kv_RoomMenu::Instance(); menu && menu->WaitForSpectator) return false;
    if (LocalPlayer) NetworkClient::Destroy(LocalPlayer.get());
    if (GameFinish) {
        if (IMatchHud* hud = Hud()) hud->SetRoomCameraActive(true);
        return false;
    }
    // Written before the object is created, so code that runs during the spawn, such as
    // onLocalPlayerSpawn handlers, can already read the new team. It stays set even if the spawn
    // fails.
    NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string(TeamName(team))}});
    LocalPlayerTeam = team;
    if (!SpawnPlayerModel(team)) return false;
    AfterSpawnSetup();
    return true;
}

bool kv_GameManager::SpawnPlayerModel(Team team) {
    kv_GameData* data = kv_GameData::Instance();
    if (!data) {
        engine::Debug::LogError("The local player cannot spawn: the settings asset is not loaded.");
        return false;
    }
    const bool brawler = GetGameMode() == GameMode::BRAWLER;
    std::string playerTemplate;
    if (brawler) {
        playerTemplate = MatchHooks::EquippedCharacterSkin()();
        // The skin may carry the suffix of an instantiated object, which is not part of the
        // template's name: "Hero(Clone)" becomes "Hero". The 7 is the length of the suffix.
        if (auto at = playerTemplate.find("(Clone)"); at != std::string::npos) playerTemplate.erase(at, 7);
        if (playerTemplate.empty()) playerTemplate = data->Player1;
    } else {
        // Team2 gets the second template; the other teams, solo play included, get the first.
        playerTemplate = team == Team::Team2 ? data->Player2 : data->Player1;
    }
    if (playerTemplate.empty()) {
        engine::Debug::LogError(std::string("The local player cannot spawn: no player template for team ") +
                                TeamName(team) + ".");
        return false;
    }

    auto* list = SpawnList(team);
    std::erase_if(*list, [](const auto& r) { return !r; });
    if (list->empty()) {
        engine::Debug::LogError(std::string("The local player cannot spawn: there is no spawn point for team ") +
                                TeamName(team) + ".");
        return false;
    }
    engine::Transform* point = (*list)[engine::Random::Range(0, static_cast<int>(list->size()))].get();
    const auto* spawn = point->GetComponent<kv_SpawnPoint>();
    // Spreads players around the point within SpawnSpace. With a space of 2 and a random (0.5,
    // 0.9, -0.3), the shift is 1 in x and -0.6 in z; the random height is dropped for a fixed lift
    // of 0.55. Without a kv_SpawnPoint component there is no spread.
    const glm::vec3 offset = engine::Random::insideUnitSphere() * (spawn ? spawn->SpawnSpace : 0.f);
    const glm::vec3 position = point->position() + glm::vec3(offset.x, 0.55f, offset.z);
    const glm::quat rotation = point->rotation();

    // The team travels with the object as instantiation data, as a plain integer.
    engine::GameObject* player =
        NetworkClient::Instantiate(playerTemplate, position, rotation, 0, {static_cast<int>(team)});
    if (!player) return false;
    LocalPlayer = engine::Ref<engine::GameObject>(player);
    auto* view = player->GetComponent<platform::NetworkView>();
    LocalActor->Actor = engine::Ref<engine::Transform>(player->transform());
    LocalActor->ActorView = engine::Ref<platform::NetworkView>(view);
    LocalActor->Team = team;
    LocalPlayerViewID = view ? view->ViewID : 0;
    // The match information is shown on the first spawn only, not on respawns.
    if (!EnterInGamePlay) {
        EnterInGamePlay = true;
        if (IMatchHud* hud = Hud()) hud->ShowMatchInformation();
    }

    if (brawler)
        if (IMatchProgress* progress = FindImplementation<IMatchProgress>(); progress && progress->CanUseSavedData()) {
            // The object is first created at an ordinary spawn point and then moved to the
            // checkpoint, so a BRAWLER level needs a spawn point even when saved data is used.
            player->transform()->SetPosition(progress->CheckpointSpawnPosition() + glm::vec3(0.f, 0.5f, 0.f));
            // Only the checkpoint's yaw is used, and only by the cameras.
            if (auto* rig = FindImplementation<IMatchCameraRig>())
                rig->SetFreeLookYaw(engine::QuatToEuler(progress->CheckpointSpawnRotation()).y);
        }

    // Raised after the position is final and the references are stored, but before
    // AfterSpawnSetup, so the room camera and cursor have not been switched by this spawn yet.
    kv_EventHandler::PlayerLocalSpawnEvent();
    ShowCrosshair(true);
    return true;
}

void kv_GameManager::AfterSpawnSetup() {
    if (IMatchHud* hud = Hud()) {
        hud->SetRoomCameraActive(false);
        hud->FadeFromBlack();
    }
    kv_UtilityHelper::LockCursor(true);
    // Play time restarts at the first spawn, which leaves out the wait before it; respawns keep
    // the earlier start.
    if (!Joined) {
        StartPlayTime = engine::Time::time();
        Joined = true;
    }
    if (MiniMapCanvas)
        MiniMapCanvas->SetActive(true);
    else
        engine::Debug::LogWarning("MiniMap addon is enabled but not integrated in this scene");
}

void kv_GameManager::SpawnPlayerWithCurrentTeam() { SpawnPlayer(myTeam()); }

void kv_GameManager::DestroyPlayer() {
    if (LocalPlayer) NetworkClient::Destroy(LocalPlayer.get());
    if (IMatchHud* hud = Hud()) hud->SetRoomCameraActive(true);
}

void kv_GameManager::SetLocalPlayerToTeam(Team team) {
    NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string(TeamName(team))}});
    LocalPlayerTeam = team;
    // Marks the player as joined without spawning. A later first spawn then keeps the
    // StartPlayTime from Awake.
    Joined = true;
}

// ---------------------------------------------------------------- actors

ORVOPlayerPtr kv_GameManager::FindActor(const std::string& name) const {
    // The local player is not searched here; GetORVOPlayer covers both.
    for (const auto& actor : OthersActorsInScene)
        if (actor && actor->Name == name) return actor;
    return nullptr;
}

ORVOPlayerPtr kv_GameManager::FindActor(const platform::NetworkView* view) const {
    // Without the test on view, a null argument would match the first record whose own view is
    // gone.
    for (const auto& actor : OthersActorsInScene)
        if (actor && view && actor->ActorView.get() == view) return actor;
    return nullptr;
}

ORVOPlayerPtr kv_GameManager::GetORVOPlayer(const std::string& name) const {
    // Other actors come first, so the local record is returned only when none of them has the
    // name.
    if (ORVOPlayerPtr actor = FindActor(name)) return actor;
    if (LocalActor && name == LocalActor->Name) return LocalActor;
    return nullptr;
}

bool kv_GameManager::isLocalAlive() {
    kv_GameManager* gm = Instance();
    return gm && gm->LocalActor && gm->LocalActor->isAlive;
}

void kv_GameManager::SetLocalAlive(bool alive) {
    if (kv_GameManager* gm = Instance(); gm && gm->LocalActor) gm->LocalActor->isAlive = alive;
}

// Keeps one entry per name, so a respawn updates the existing entry instead of adding another.
// Entries are not removed here: an actor that goes is only marked as not alive.
void kv_GameManager::OnRemoteActorChange(const std::string& actorName, ORVOPlayerPtr record, bool spawning) {
    auto it = std::find_if(OthersActorsInScene.begin(), OthersActorsInScene.end(),
                           [&](const ORVOPlayerPtr& a) { return a && a->Name == actorName; });
    if (it != OthersActorsInScene.end()) {
        if (spawning) {
            // A new record replaces the old one whole. Without one, the known record is brought
            // back to life.
            if (record)
                *it = std::move(record);
            else
                (*it)->isAlive = true;
        } else if (!(*it)->Actor) {
            (*it)->isAlive = false;
        }
        return;
    }
    // An actor that leaves without ever having been listed needs no entry.
    if (!spawning) return;
    if (!record) {
        engine::Debug::LogWarning("Actor data for " + actorName + " has not been build yet.");
        return;
    }
    // The view is taken from the actor's own object when the record lacks it, since FindActor by
    // view could not find the entry otherwise.
    if (!record->ActorView && record->Actor)
        record->ActorView = engine::Ref<platform::NetworkView>(record->Actor->GetComponent<platform::NetworkView>());
    OthersActorsInScene.push_back(std::move(record));
}

void kv_GameManager::SetScreenResolution(bool force) {
    using platform::PlayerPrefs;
    // The device size is stored on the first run and serves as the base from then on, so scaling
    // does not build up. A width of 1920 at 0.8 gives 1536 each time; starting from the current
    // size, the next run would give 1228.
    if (!PlayerPrefs::HasKey("DeviceWidth") || !PlayerPrefs::HasKey("DeviceHeight")) {
        PlayerPrefs::SetInt("DeviceWidth", engine::Screen::currentResolution().width);
        PlayerPrefs::SetInt("DeviceHeight", engine::Screen::currentResolution().height);
    }
    const int width = PlayerPrefs::GetInt("DeviceWidth");
    const int height = PlayerPrefs::GetInt("DeviceHeight");
    const int quality = engine::QualitySettings::GetQualityLevel();
    if (!force && quality <= 4) {
        // Each quality level below 5 takes off a tenth: level 4 gives 0.9 and level 0 gives 0.5.
        // Level 5 and above, or force, uses the full stored size.
        const float scale = 1.f - 0.1f * static_cast<float>(5 - quality);
        engine::Screen::SetResolution(static_cast<int>(width * scale), static_cast<int>(height * scale), true);
    } else {
        engine::Screen::SetResolution(width, height, true);
    }
}
