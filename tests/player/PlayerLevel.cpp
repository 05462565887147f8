/*
 * Builds a small level from JSON, lets the game manager spawn the player on it, and gives tests
 * handles and helpers to drive and read that player. SetUp restores shared state and installs
 * scripted input. A test then sets any flags and calls Spawn, which fills in the player pointers
 * that the other helpers dereference. Time moves only when Frames steps the engine, so a helper
 * that needs game time to pass runs it itself. TearDown resets the engine and the global switches
 * for the next test.
 */
#include "PlayerLevel.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "player/PlayerCombatTypes.h"
#include "player/PlayerControlTypes.h"
#include "player/PlayerTypes.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_StaminaComponent.h"
#include "player/kv_StaminaManager.h"
#include "support/SceneBuild.h"

namespace playertest {

namespace {
// This is not valid JSON until Spawn replaces the EXTRA marker. No comma stands before the marker,
// so Spawn has to supply one when it inserts objects. The marker must stay the first "EXTRA" in
// the text, because the search stops at the first match.
constexpr const char* kLevel = R"({"objects": [
  {"name": "UpdateManager", "components": [{"type": "kv_UpdateManager"}]},
  {"name": "OfflineRoom", "components": [{"type": "kv_OfflineRoom", "gameMode": "BRAWLER", "maxPlayers": 1}]},
  {"name": "GameManager", "components": [{"type": "NetworkView"}, {"type": "kv_GameManager", "MiniMapCanvas": {"ref": "MiniMap"},
                                                                 "TutorialHandlerObject": {"ref": "Tutorial"}}]},
  {"name": "MiniMap", "active": false},
  {"name": "Tutorial", "active": false},
  {"name": "RoomSettings", "components": [{"type": "kv_RoomSettings"}, {"type": "kv_MatchTimeManager"}, {"type": "kv_RoomMenu"}]},
  {"name": "SpawnPoint", "transform": {"position": [0, 0.6, 0]},
   "components": [{"type": "kv_SpawnPoint", "team": "Team1", "SpawnSpace": 0}]},
  {"name": "Floor", "transform": {"position": [0, -0.5, 0]}, "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
  {"name": "PickUpManager", "components": [{"type": "kv_GunPickUpManager"}]}
  EXTRA
]})";

// Height of the template's root above the ground when it stands: the root is at the feet,
// held off the ground by the mover's skin.
constexpr float kStand = 0.08f;
} // namespace

void PlayerLevel::SetUp() {
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    RegisterPlayerTypes();
    RegisterPlayerControlTypes();
    RegisterPlayerCombatTypes(); // the shipped template carries the melee controller and auto-targeting
    // Tests change the settings asset; each starts from the shipped values.
    static const kv_GameData shipped = [] {
        engine::Resources::ClearCache();
        kv_GameData::Unload();
        // The static copy is taken once per process, by value, from a freshly loaded asset. Later
        // calls skip the lambda and assign the copy back over the live instance, which undoes
        // whatever an earlier test changed.
        return *kv_GameData::Instance();
    }();
    *kv_GameData::Instance() = shipped;
    kv_GunManager::ResetStaticParams(true);
    engine::Application::isMobilePlatform() = false;
    engine::Cursor::visible() = false;
    input = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::SetSource(input);
}

void PlayerLevel::TearDown() {
    engine::Engine::Reset();
    kv_GunManager::ResetStaticParams(true);
    engine::Application::isMobilePlatform() = false;
    // These switches are process-wide, so they are put back by hand; a test that slowed time would
    // otherwise slow the next one.
    engine::Cursor::visible() = true;
    engine::Time::SetTimeScale(1.f);
}

// Set withStick and withDirector before calling this, since they are read only here. The handles
// in the header are null until it has run.
void PlayerLevel::Spawn(const std::string& extraObjects, const std::function<void(PlayerLevel&)>& beforeSpawn) {
    auto& e = engine::Engine::Get();
    std::string text = kLevel;
    // The 5 is the length of "EXTRA". Empty extras leave nothing behind, while an object {..}
    // becomes ", {..}" and so continues the array.
    text.replace(text.find("EXTRA"), 5, extraObjects.empty() ? "" : ", " + extraObjects);
    const auto errors = testsupport::BuildInActiveScene(engine::Json::parse(text), "PlayerLevel.json");
    for (const auto& error : errors) ADD_FAILURE() << error;
    // After the level woke, as a level's own pieces would be there by then; before the spawn.
    stand = e.CreateGameObject("StandIns");
    // TestMode looks up the game manager in its Awake, so it is added after the level is built.
    stand->AddComponent<TestMode>();
    progress = stand->AddComponent<TestProgress>();
    hud = stand->AddComponent<TestPlayerHud>();
    if (withStick) stick = stand->AddComponent<TestStick>();
    if (withDirector) director = stand->AddComponent<TestDirector>();
    if (beforeSpawn) beforeSpawn(*this);
    // Stops at the first frame with a local player and gives up after ten, so a failed spawn ends
    // in the assertion below and not in an endless loop.
    for (int i = 0; i < 10 && !(kv_GameManager::Instance() && kv_GameManager::Instance()->LocalPlayer); ++i) Frames(1);
    kv_GameManager* gm = kv_GameManager::Instance();
    // A fatal assertion returns from Spawn only; the calling test carries on unless it checks for
    // the failure.
    ASSERT_TRUE(gm && gm->LocalPlayer) << "the player did not spawn";
    player = gm->LocalPlayer;
    controller = player->GetComponent<kv_FirstPersonController>();
    health = player->GetComponent<kv_PlayerHealthManager>();
    stamina = player->GetComponent<kv_StaminaManager>();
    staminaValue = player->GetComponent<kv_StaminaComponent>();
    guns = player->GetComponent<kv_GunManager>();
    ASSERT_TRUE(controller && health && stamina && staminaValue && guns);
    Frames(30); // lands on the floor and settles
}

// Each step is exactly one fixed delta, so the same count gives the same simulated time on any
// machine.
void PlayerLevel::Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(engine::Time::fixedDeltaTime());
}

// Rounds to the nearest frame, because float division can land just under a whole number. With a
// step of 0.02 s, 5.2 s gives 260 frames, where truncation could give 259.
void PlayerLevel::RunSeconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / engine::Time::fixedDeltaTime()))); }

// Feet at y = 0 put the root at 0.08. FeetHeight subtracts the same offset, so the two agree.
void PlayerLevel::PlaceAt(const glm::vec3& feet) { player->transform()->SetPosition(feet + glm::vec3(0.f, kStand, 0.f)); }

void PlayerLevel::Take(int gunId, int durability) {
    auto& e = engine::Engine::Get();
    e.BeginBuild();
    auto* pickUp = e.CreateGameObject("Dropped")->AddComponent<kv_GunPickUp>();
    pickUp->GunID = gunId;
    pickUp->AutoDestroy = false;
    pickUp->Info.currentDurability = durability;
    e.EndBuild();
    pickUp->Pickup();
    RunSeconds(3.f);
}

// One entry per slot, in slot order, with -1 for an empty slot, so positions stay comparable.
std::vector<int> PlayerLevel::SlotIds() const {
    std::vector<int> ids;
    for (const auto& gun : guns->PlayerEquip) ids.push_back(gun ? gun->GunID : -1);
    return ids;
}

float PlayerLevel::FeetHeight() const { return player->transform()->position().y - kStand; }

void TestMode::Awake() {
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->IsGameMode(GameMode::BRAWLER, this);
}

// Covers everything since SetUp cleared the capture, including messages logged while the level was
// built and the player spawned.
std::vector<std::string> PlayerLevel::Problems() {
    std::vector<std::string> out;
    for (const engine::LogEntry& entry : engine::Debug::Captured())
        if (entry.type != engine::LogType::Log) out.push_back(entry.message);
    return out;
}

// Gives -1 when the key is absent, so a stored -1 looks the same as a missing property.
int PlayerLevel::Property(const char* key) const {
    return platform::GetProperty<int>(platform::NetworkClient::LocalPlayer()->CustomProperties(), key, -1);
}

} // namespace playertest
