#include "MatchTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include <unistd.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/SceneManager.h"
#include "framework/match/MatchRegistration.h"
#include "framework/settings/kv_GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"

namespace matchtest {

namespace fs = std::filesystem;

// The process id keeps parallel runs apart and the counter separates roots within one run: process
// 4242 gets brawler-match-4242-0, then brawler-match-4242-1. A reused process id could meet an old
// folder, hence the removal before creation.
DataRoot::DataRoot() {
    static std::atomic<int> next{0};
    root_ = fs::temp_directory_path() /
            ("brawler-match-" + std::to_string(::getpid()) + "-" + std::to_string(next.fetch_add(1)));
    fs::remove_all(root_);
    fs::create_directories(root_);
    engine::Resources::SetDataRoot(root_.string());
}

DataRoot::~DataRoot() {
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    // The error_code overload reports a failed removal here instead of throwing, because an
    // exception leaving a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void DataRoot::Copy(const std::string& relative) {
    // The source is the default root, not the current one, which the constructor has already
    // pointed at the private folder.
    const fs::path from = fs::path(engine::Resources::DefaultDataRoot()) / relative;
    const fs::path to = root_ / relative;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    engine::Resources::ClearCache();
}

void DataRoot::Write(const std::string& relative, const std::string& text) {
    const fs::path to = root_ / relative;
    fs::create_directories(to.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // cache is cleared.
    std::ofstream(to) << text;
    engine::Resources::ClearCache();
}

void TestMode::Awake() {
    kv_GameManager* gm = kv_GameManager::Instance();
    // With no manager the check stops at the null test and accepted is false; a refused mode also
    // leaves the match state untouched.
    accepted = gm && gm->IsGameMode(mode, this);
    if (accepted) gm->SetGameState(MatchState::Starting);
}

bool TestPresentation::Saw(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void EventCounter::OnEnable() {
    kv_EventHandler::onMatchStart.Add({this, &EventCounter::OnMatchStart});
    kv_EventHandler::OnRoundEnd.Add({this, &EventCounter::OnRoundEnd});
    kv_EventHandler::BrawlerGameover.Add({this, &EventCounter::OnGameover});
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &EventCounter::OnSpawn});
    kv_MatchTimeManager::onLevelComplete.Add({this, &EventCounter::OnLevelComplete});
}

// Each handler pair must match one added in OnEnable, so a new subscription has to be added in
// both places.
void EventCounter::OnDisable() {
    kv_EventHandler::onMatchStart.Remove({this, &EventCounter::OnMatchStart});
    kv_EventHandler::OnRoundEnd.Remove({this, &EventCounter::OnRoundEnd});
    kv_EventHandler::BrawlerGameover.Remove({this, &EventCounter::OnGameover});
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &EventCounter::OnSpawn});
    kv_MatchTimeManager::onLevelComplete.Remove({this, &EventCounter::OnLevelComplete});
}

void ResetMatchHooks() {
    MatchHooks::IsTutorialComplete() = [] { return true; };
    MatchHooks::ForceTutorial() = [] { return false; };
    // An empty skin name and, below, a text lookup that echoes its key let tests compare against
    // keys instead of translated text.
    MatchHooks::EquippedCharacterSkin() = [] { return std::string(); };
    MatchHooks::GameText() = [](const std::string& key) { return key; };
    MatchHooks::HonorFromScore() = [](float) { return 0.f; };
}

void MatchLevel::SetUp() {
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    platform::PlayerPrefs::DeleteAll();
    ResetMatchHooks();
    RegisterMatchTypes();
    // The private root has to exist before the copies, and the files before the settings are
    // fetched below.
    root = std::make_unique<DataRoot>();
    root->Copy("GameData.json");
    root->Copy("scenes/MatchTest.json");
    root->Copy("templates/MatchTestPlayer.json");
    root->Write("scenes/build.json", R"({"scenes": ["MainMenu", "MatchTest"]})");
    root->Write("scenes/MainMenu.json", R"({"objects": []})");
    // Dropping the settings held from an earlier test makes Instance build them again with this
    // root in place.
    kv_GameData::Unload();
    data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    data->Player1 = "MatchTestPlayer";
    // The timer cases are written against the settings' default round, whatever the shipped level uses.
    data->BrawlerModeDuration = kv_GameData{}.BrawlerModeDuration;
}

void MatchLevel::TearDown() {
    // Objects go first, while the settings and files they may use still exist; the root is deleted
    // last.
    engine::Engine::Reset();
    kv_GameData::Unload();
    root.reset();
    engine::Time::SetTimeScale(1.f);
}

void MatchLevel::Load() {
    engine::SceneManager::AddSceneLoadedListener([this](engine::Scene& scene) {
        if (scene.name != "MatchTest") return;
        engine::GameObject* standIns = engine::Engine::Get().CreateGameObject("Stand-ins", &scene);
        events = standIns->AddComponent<EventCounter>();
        ui = standIns->AddComponent<TestPresentation>();
        if (withProgress) progress = standIns->AddComponent<TestProgress>();
        if (withMode) mode = standIns->AddComponent<TestMode>();
        if (beforeStart) beforeStart();
    });
    engine::SceneManager::LoadScene("MatchTest");
    Frame();
}

void MatchLevel::Frame(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(engine::Time::fixedDeltaTime());
}

// Rounding matters because a quotient such as 49.999 would be cut to 49 frames; with a 0.02 second
// step, one second gives 50.
void MatchLevel::RunSeconds(float seconds) { Frame(static_cast<int>(std::lround(seconds / engine::Time::fixedDeltaTime()))); }

} // namespace matchtest
