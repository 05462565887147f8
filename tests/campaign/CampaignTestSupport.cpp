#include "CampaignTestSupport.h"

#include <atomic>
#include <cmath>
#include <fstream>

#include <unistd.h>

#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "campaign/CampaignHooks.h"
#include "campaign/CampaignRegistration.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/match/kv_GameManager.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/kv_GunManager.h"

namespace campaigntest {

namespace fs = std::filesystem;

namespace {

// Match layer, spawn point, checkpoint spawn points (checkpoint 1 after camp 2, checkpoint
// 2 after camp 5), roster and progress controller.
constexpr const char* LevelScene = R"({
  "objects": [
    {"name": "UpdateManager", "components": [{"type": "kv_UpdateManager"}]},
    {"name": "OfflineRoom", "components": [{"type": "kv_OfflineRoom", "gameMode": "BRAWLER", "maxPlayers": 1}]},
    {"name": "GameManager", "components": [{"type": "NetworkView"}, {"type": "kv_GameManager"}]},
    {"name": "RoomSettings", "components": [
      {"type": "kv_RoomSettings"}, {"type": "kv_MatchTimeManager"}, {"type": "kv_RoomMenu"}]},
    {"name": "SpawnPoint", "transform": {"position": [10, 0, 5]},
     "components": [{"type": "kv_SpawnPoint", "team": "Team1", "SpawnSpace": 0}]},
    {"name": "Checkpoint1Spawn", "transform": {"position": [50, 0, 0], "rotation": [0, 90, 0]}},
    {"name": "Checkpoint2Spawn", "transform": {"position": [100, 2, 0], "rotation": [0, 180, 0]}},
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"name": "AIManager", "components": [{"type": "kv_AIMananger"}]},
    {"name": "Progress", "components": [{"type": "BrawlerGameProgressController", "progressCheckPoints": [
      {"checkpointId": 1, "checkpointSpawnPoint": {"ref": "Checkpoint1Spawn"}, "checkpointAfterCampId": 2},
      {"checkpointId": 2, "checkpointSpawnPoint": {"ref": "Checkpoint2Spawn"}, "checkpointAfterCampId": 5}]}]}
  ]
})";

// The player's body as far as the campaign reads it: health, and a box collider the
// trigger volumes know as the player's.
constexpr const char* PlayerTemplate = R"({
  "name": "CampaignTestPlayer", "tag": "Player",
  "components": [
    {"type": "NetworkView"}, {"type": "kv_PlayerHealthManager"},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "ITriggerSystemColliderObject"}],
  "children": [{"name": "Body", "components": [{"type": "BoxCollider", "size": [0.6, 1.8, 0.6]}]}]
})";

// The whole local player of a level: character controller, health and stamina. Its box
// collider has a kinematic body of its own, so trigger volumes notice it.
constexpr const char* FullPlayerTemplate = R"({
  "name": "CampaignFullPlayer", "tag": "Player",
  "components": [
    {"type": "NetworkView"}, {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
    {"type": "kv_PlayerHealthManager"}, {"type": "kv_StaminaComponent"}, {"type": "kv_StaminaManager"},
    {"type": "kv_FirstPersonController"}, {"type": "ITriggerSystemColliderObject"}],
  "children": [{"name": "Body", "transform": {"position": [0, 0.9, 0]}, "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BoxCollider", "size": [0.6, 1.8, 0.6]}]}]
})";

} // namespace

TempData::TempData() {
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for instances within one process: process 4242 gets brawler-campaign-4242-0, then
    // brawler-campaign-4242-1.
    static std::atomic<int> next{0};
    root_ = fs::temp_directory_path() /
            ("brawler-campaign-" + std::to_string(::getpid()) + "-" + std::to_string(next.fetch_add(1)));
    // Process ids are reused, so a directory left by a killed run may already have this name; its
    // old preferences must not leak into the test.
    fs::remove_all(root_);
    fs::create_directories(root_ / "prefs");
    engine::Resources::SetDataRoot(root_.string());
    platform::PlayerPrefs::Open(root_ / "prefs");
}

TempData::~TempData() {
    // The preference file is closed before its directory is deleted. Removal uses the error-code
    // form because an exception leaving a destructor would end the process.
    platform::PlayerPrefs::Close();
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TempData::Copy(const std::string& relative) {
    const fs::path to = root_ / relative;
    fs::create_directories(to.parent_path());
    // The source is the default root, not the current one, which by now is this private directory.
    // The relative path is kept, so "templates/PointerPrefab.json" lands in a templates folder
    // here too.
    fs::copy_file(fs::path(engine::Resources::DefaultDataRoot()) / relative, to, fs::copy_options::overwrite_existing);
    // Without this a resource read earlier could still be served from the cache in place of the
    // file just copied.
    engine::Resources::ClearCache();
}

void TempData::Write(const std::string& relative, const std::string& text) {
    const fs::path to = root_ / relative;
    fs::create_directories(to.parent_path());
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the cache is cleared and the file can be read again.
    std::ofstream(to) << text;
    engine::Resources::ClearCache();
}

void TempData::ReopenPrefs() {
    platform::PlayerPrefs::Close();
    platform::PlayerPrefs::Open(root_ / "prefs");
}

void TempData::ReopenPrefsAfterCrash() {
    static int crashes = 0;
    // The open store is deliberately not closed before the copy, as closing could write values
    // that had not reached the disk. The counter gives each copy a directory of its own, because
    // copy_file fails when the target file exists.
    const fs::path copy = root_ / ("prefs-after-crash-" + std::to_string(++crashes));
    fs::create_directories(copy);
    for (const auto& file : fs::directory_iterator(root_ / "prefs")) fs::copy_file(file.path(), copy / file.path().filename());
    platform::PlayerPrefs::Open(copy);
}

// Gives three distinct answers: nothing when the service never started, an empty string for a key
// that was not written, and otherwise the stored text. Callers can so tell a missing service from
// a missing record.
std::optional<std::string> FakePlatform::GetUserData(const std::string& key) {
    if (!started) return std::nullopt;
    auto it = userData.find(key);
    return it == userData.end() ? std::string() : it->second;
}

void FakePlatform::SetUserData(const std::string& key, const std::string& value) {
    if (started) userData[key] = value;
}

void SmallScene::Open(const std::string& name, const std::string& json, const std::vector<std::string>& copies,
                      const std::function<void()>& beforeLoad) {
    engine::Engine::Reset();
    RegisterCampaignTypes();
    data = std::make_unique<TempData>();
    data->Copy("GameData.json");
    for (const std::string& file : copies) data->Copy(file);
    // The name is pasted into the JSON as it is, so it must hold no quotes or backslashes.
    // "Level_Cut" gives {"scenes": ["Level_Cut"]}, and the same name makes the scene's file name.
    data->Write("scenes/build.json", R"({"scenes": [")" + name + R"("]})");
    data->Write("scenes/" + name + ".json", json);
    platform = std::make_shared<FakePlatform>();
    ICampaignPlatform::Current() = platform;
    // Runs after the platform is installed but before the load, so that values which components
    // read while starting, such as the sound volume, are already set.
    if (beforeLoad) beforeLoad();
    engine::SceneManager::LoadScene(name);
    // The load happens within a frame, so one step is needed before the caller can find the
    // scene's objects.
    engine::Engine::Get().Step(1.f / 60.f);
}

void SmallScene::TearDown() {
    // The scene's objects go first, while the platform and the data files they may use still
    // exist. The time scale is reset last because a test may end with the game paused.
    engine::Engine::Reset();
    ICampaignPlatform::Current().reset();
    data.reset();
    engine::Time::SetTimeScale(1.f);
}

void CampaignLevel::SetUp() {
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    RegisterCampaignTypes();
    kv_GunManager::ResetStaticParams(true);
    // A test may replace this hook. It is set to false both here and in TearDown, so that one
    // test's choice does not carry over to the next.
    CampaignHooks::LoadIgnoringMapProgressData() = [] { return false; };
    // The old instance must be gone before the new one is built. Its destructor closes the
    // preferences and resets the data root, which would undo the new constructor's work if the
    // assignment alone replaced it.
    data.reset(); // a case table may set the level up again
    data = std::make_unique<TempData>();
    data->Copy("GameData.json");
    data->Write("scenes/build.json", R"({"scenes": ["MainMenu", "Level_Tutorial", "Level_Test"]})");
    data->Write("scenes/MainMenu.json", R"({"objects": []})");
    data->Write("scenes/Level_Test.json", LevelScene);
    data->Write("scenes/Level_Tutorial.json", LevelScene);
    data->Write("templates/CampaignTestPlayer.json", PlayerTemplate);
    data->Write("templates/CampaignFullPlayer.json", FullPlayerTemplate);
    data->Copy("templates/PointerPrefab.json");
    // Drops settings cached from an earlier test, so that Instance() reads the GameData.json
    // copied above. The player template is then changed only in memory, and the unload in TearDown
    // discards it.
    kv_GameData::Unload();
    settings = kv_GameData::Instance();
    ASSERT_NE(settings, nullptr);
    settings->Player1 = playerTemplate;
    platform = std::make_shared<FakePlatform>();
    ICampaignPlatform::Current() = platform;
}

void CampaignLevel::TearDown() {
    // Objects are destroyed while the platform, the settings and the data root are still there;
    // only then are those released, with the files last.
    engine::Engine::Reset();
    ICampaignPlatform::Current().reset();
    CampaignHooks::LoadIgnoringMapProgressData() = [] { return false; };
    kv_GunManager::ResetStaticParams(true);
    kv_GameData::Unload();
    data.reset();
    engine::Time::SetTimeScale(1.f);
}

void CampaignLevel::Load() {
    // The listener is the one chance to add objects after the scene has woken and before anything
    // starts. It checks the name because it is told of other scenes too, and it creates the
    // notification bar before `onLoaded`, which may therefore use it.
    const int token = engine::SceneManager::AddSceneLoadedListener([this](engine::Scene& scene) {
        if (scene.name != levelName) return;
        notifications = engine::Engine::Get().CreateGameObject("Hud", &scene)->AddComponent<RecordingNotifications>();
        if (onLoaded) onLoaded();
    });
    engine::SceneManager::LoadScene(levelName);
    Frame();
    // Removed after that single frame, so a later reload of the level during the test neither adds
    // a second bar nor runs `onLoaded` again.
    engine::SceneManager::RemoveSceneLoadedListener(token);
}

void CampaignLevel::Frame(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(engine::Time::fixedDeltaTime());
}

void CampaignLevel::RunSeconds(float seconds) {
    // Rounds to the nearest whole frame. With a step of 0.02 s, 1.5 s is 75 frames; a float
    // quotient of 74.9999 would lose one if it were simply cut off.
    Frame(static_cast<int>(std::lround(seconds / engine::Time::fixedDeltaTime())));
}

void CampaignLevel::Store(const std::string& text) { platform::PlayerPrefs::SetString(levelName, text); }

// The fallback text lets a test tell a preference that was never written from one holding an empty
// string.
std::string CampaignLevel::Stored() const { return platform::PlayerPrefs::GetString(levelName, "<absent>"); }

BrawlerGameProgressController* CampaignLevel::progress() const { return BrawlerGameProgressController::Instance(); }

// Null until the game manager exists and has a local player, which spawns a frame after the load,
// so tests step frames before using it.
engine::GameObject* CampaignLevel::player() const {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm ? gm->LocalPlayer.get() : nullptr;
}

// Needs the roster from the loaded scene, so it is called from `onLoaded` or later. The health
// component is added first because the agent is given a pointer to it, and registration comes last
// so the roster receives a bot whose name, camp and health are set. `dead` sets only the agent's
// flag and leaves `health` as passed.
kv_AIShooterAgent* CampaignLevel::AddBot(const std::string& name, int campId, int health, bool dead) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
    go->AddComponent<kv_AIShooterHealth>()->Health = health;
    auto* agent = go->AddComponent<kv_AIShooterAgent>();
    agent->AIHealth = go->GetComponent<kv_AIShooterHealth>();
    agent->campId = campId;
    agent->brawlerAIType = Velqo::Framework::AI::BrawlerAIType::Soldier;
    agent->SetAIName(name);
    agent->death = dead;
    kv_AIMananger::Instance()->Register(agent);
    return agent;
}

void CampaignLevel::SetLocalStatistics(int dealt, int taken, int streak) {
    // The numbers are not counted from hits but written straight into the local network player's
    // custom properties, so a test can choose them without playing a fight.
    platform::NetworkClient::LocalPlayer()->SetCustomProperties(
        {{"DamageDealt", dealt}, {"DamageTaken", taken}, {"HighestHitStreak", streak}});
}

} // namespace campaigntest
