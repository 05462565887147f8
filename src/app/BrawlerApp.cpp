#include "app/BrawlerApp.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include <CLI/CLI.hpp>

#include "app/GameSession.h"
#include "app/LevelAutopilot.h"
#include "app/LoginAutopilot.h"
#include "app/MenuStorePilot.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CutSceneModuleHandler.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/input/Input.h"
#include "engine/SceneManager.h"
#include "engine/ui/UiDriver.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/events/EventManager.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "platform/web/WebRequests.h"
#include "services/PlatformServiceEvents.h"

namespace app {

namespace {
struct Options {
    uint64_t seed = 1;
    std::string level;
    std::string dataDir = "brawler-data";
    std::string gameData;
    bool realtime = false;
    bool quiet = false;
    bool offline = false;
    bool loginScene = false;
    float maxSeconds = 3600.f;
};

// Plays the menu the way a player would: through clicks on the shown windows only.
class MenuAutopilot {
public:
    explicit MenuAutopilot(bool quiet) : quiet_(quiet) {}

    // A new visit of the menu: play is pressed again there.
    void Reset() {
        lastWindow_.clear();
        playPressed_ = false;
        loadChecked_ = false;
    }

    // Returns false when the run cannot go on (reason printed).
    bool Step() {
        kv_LobbyUI* lobby = kv_LobbyUI::Instance();
        if (!lobby) return true;
        const std::string& window = lobby->currentWindow;
        if (window != lastWindow_) {
            lastWindow_ = window;
            Say("window: " + (window.empty() ? std::string("(none)") : window));
        }
        if (window == "terms_conditions" && !termsAccepted_ && ui_.Click("MenuCanvas/terms_conditions/Accept")) {
            termsAccepted_ = true;
            Say("autopilot: accepted the terms of use");
        }
        if (window == "player name" && !nameConfirmed_) {
            const std::string name = ui_.ReadValue("MenuCanvas/player name/NameField");
            if (ui_.Click("MenuCanvas/player name/OK")) {
                nameConfirmed_ = true;
                Say("autopilot: confirmed the name \"" + name + "\"");
            }
        }
        if (window == lobby->MainWindowName) {
            if (lobby->DisconnectCauseUI && lobby->DisconnectCauseUI->activeSelf()) {
                Say("no network: " + ui_.ReadText("MenuCanvas/DisconnectCause"));
                offlineEnd_ = true;
                return false;
            }
            // A first run visits the store before it plays.
            if (!playPressed_ && Shopping()) return true;
            if (!playPressed_ && ui_.Click("MenuCanvas/room list/Play")) {
                playPressed_ = true;
                Say("autopilot: pressed play as \"" + ui_.ReadText("MenuCanvas/room list/PlayerName") + "\"");
            }
        }
        if (playPressed_ && !loadChecked_ && window == "scene_loading_ui") {
            loadChecked_ = true;
            auto* loading = engine::FindObjectOfType<UI_SceneLoading>(true);
            if (!loading || !loading->sceneLoadOp) {
                std::cerr << "brawler: the level scene could not be loaded" << std::endl;
                return false;
            }
        }
        return true;
    }
    bool offlineEnd() const { return offlineEnd_; }

private:
    // True while the first visit of a first run (the training not done yet) is in the store.
    bool Shopping() {
        if (!storeVisited_) {
            storeVisited_ = true;
            const auto& tutorialDone = MatchHooks::IsTutorialComplete();
            if (!tutorialDone || !tutorialDone()) store_.emplace([this](const std::string& line) { Say(line); });
        }
        return store_ && !store_->Step();
    }
    std::optional<MenuStorePilot> store_;
    bool storeVisited_ = false;
    void Say(const std::string& line) const {
        if (!quiet_) std::cout << line << std::endl;
    }
    engine::UiDriver ui_;
    bool quiet_;
    std::string lastWindow_;
    bool termsAccepted_ = false;
    bool nameConfirmed_ = false;
    bool playPressed_ = false;
    bool loadChecked_ = false;
    bool offlineEnd_ = false;
};
namespace fs = std::filesystem;

// The designer data: the --game-data directory, else "data" beside the executable (a
// copied or installed brawler), else the source tree's data/ this build was made from.
// Empty, with the reason in `error`, when the given directory cannot be used.
std::string FindGameData(const std::string& option, std::string& error) {
    std::error_code ec;
    if (!option.empty()) {
        const fs::file_status status = fs::status(option, ec);
        if (!fs::exists(status)) error = "--game-data " + option + ": " + (ec ? ec.message() : "no such directory");
        else if (!fs::is_directory(status)) error = "--game-data " + option + ": not a directory";
        return error.empty() ? option : std::string();
    }
    const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "data";
    if (!ec && fs::is_regular_file(beside / "GameData.json", ec)) return beside.string();
    return engine::Resources::DefaultDataRoot();
}
} // namespace

int RunBrawler(int argc, char** argv, RunReport* report) {
    CLI::App cli{"Brawler: plays the game headless from the boot scene."};
    Options opt;
    cli.set_version_flag("--version", std::string("brawler ") + BRAWLER_VERSION);
    cli.add_option("--seed", opt.seed, "Seed of the game's random generator");
    cli.add_option("--level", opt.level, "Load this level scene directly instead of the boot scene");
    cli.add_option("--data-dir", opt.dataDir, "Directory for preferences and the embedded back end");
    cli.add_option("--game-data", opt.gameData,
                   "Directory of the designer data (default: data beside the executable, else the source tree's)");
    cli.add_flag("--realtime", opt.realtime, "Run at wall-clock speed instead of as fast as possible");
    cli.add_flag("--quiet", opt.quiet, "Print nothing but errors");
    cli.add_flag("--offline", opt.offline, "Start with no network reachability");
    cli.add_option("--max-seconds", opt.maxSeconds, "Stop after this much game time");
    cli.add_flag("--login-scene", opt.loginScene,
                 "Sign in through the login add-on's scene against the embedded web database in the data directory");
    CLI11_PARSE(cli, argc, argv);

    engine::Random::InitState(opt.seed);
    engine::Debug::echo() = !opt.quiet;
    if (opt.offline) engine::Application::internetReachability() = engine::NetworkReachability::NotReachable;
    // Declared before the session, so it outlives the engine's reset at the end.
    auto say = [&](const std::string& line) {
        if (!opt.quiet) std::cout << line << std::endl;
    };
    std::string gameDataError;
    const std::string gameData = FindGameData(opt.gameData, gameDataError);
    if (gameData.empty()) {
        std::cerr << "brawler: " << gameDataError << std::endl;
        return 1;
    }
    engine::Resources::SetDataRoot(gameData);
    // Nothing runs without the settings asset. Its problems are printed here, once each;
    // the loader's own log lines would repeat them.
    engine::Debug::echo() = false;
    const std::vector<std::string> settingsProblems = kv_GameData::Require();
    engine::Debug::echo() = !opt.quiet;
    if (!settingsProblems.empty()) {
        for (const std::string& problem : settingsProblems)
            std::cerr << "brawler: the settings asset cannot be used: " << problem << std::endl;
        return 1;
    }
    const std::string gameVersion = kv_GameData::Instance()->GameVersion;
    // The game loads the asset itself when the lobby starts, as on every run.
    kv_GameData::Unload();

    GameSession session(opt.dataDir);
    if (!session.ok()) {
        std::cerr << "brawler: " << session.error() << std::endl;
        return 1;
    }
    engine::Engine& e = engine::Engine::Get();
    std::unique_ptr<LoginAutopilot> login;
    if (opt.loginScene) {
        std::string error;
        login = LoginAutopilot::Start(opt.dataDir, gameVersion, say, error);
        if (!login) {
            std::cerr << "brawler: " << error << std::endl;
            return 1;
        }
    }

    engine::SceneManager::AddSceneLoadedListener([&](engine::Scene& scene) {
        say("scene loaded: " + scene.name + " (build index " + std::to_string(scene.buildIndex) + ")");
    });
    namespace ps = Velqo::Framework::PlatformServices;
    using Bus = Velqo::Framework::Events::EventManager<>;
    // The bus outlives this run; its handlers capture locals, so they go when the run ends.
    struct BusSubscription {
        std::string event;
        Velqo::Framework::Events::ListenerToken token;
        ~BusSubscription() { Bus::Unsubscribe(event, token); }
    };
    const BusSubscription signedIn{ps::PlatformServiceEvents::BASE_AUTH_COMPLETE,
                                   Bus::Subscribe(ps::PlatformServiceEvents::BASE_AUTH_COMPLETE,
                                                  [&] { say("milestone: signed in"); })};
    const BusSubscription servicesUp{ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED,
                                     Bus::Subscribe(ps::PlatformServiceEvents::GAME_SERVICES_INITIALIZED,
                                                    [&] { say("milestone: game services initialized"); })};

    // The headless run plays on the touch HUD; set before any scene wakes, since the
    // player's controls choose their input when they are made.
    engine::Application::isMobilePlatform() = true;
    if (opt.level.empty())
        engine::SceneManager::LoadScene(0);
    else
        engine::SceneManager::LoadScene(opt.level);

    MenuAutopilot menu(opt.quiet);
    // A campaign level (one with a progress record) is played by the level autopilot; a
    // return to the menu hands back to the menu's.
    std::unique_ptr<LevelAutopilot> level;
    // A level ends on the honor road, which leads back to the menu (the training level's,
    // on to the campaign level): the run ends there.
    bool backAtMenu = false;
    std::unique_ptr<EquippedLookReport> look;
    engine::SceneManager::AddSceneLoadedListener([&](engine::Scene& scene) {
        if (scene.name == GameSession::kMainMenuScene) {
            if (level && level->Finished()) backAtMenu = true;
            level.reset();
            look.reset();
            engine::Input::SetSource(nullptr);
            menu.Reset();
            return;
        }
        if (!engine::FindObjectOfType<BrawlerGameProgressController>(true)) return;
        level = std::make_unique<LevelAutopilot>(opt.seed, say);
        level->Begin();
        look = std::make_unique<EquippedLookReport>(say);
    });
    // The videos, as they start and end. Their names are the handler's.
    using HubCallback = Velqo::Framework::Events::Callback<>;
    auto cutSceneName = [] {
        const auto* videos = engine::FindObjectOfType<CutSceneModuleHandler>();
        return videos ? videos->currentCutScene : std::string("?");
    };
    struct HubSubscription {
        kv_EventHandler::Event<>& event;
        HubCallback callback;
        ~HubSubscription() { event.Remove(callback.Token()); }
    };
    const HubSubscription cutSceneStarted{kv_EventHandler::eventCutSceneStarted,
                                          HubCallback([&] { say("milestone: cut-scene " + cutSceneName() + " started"); })};
    const HubSubscription cutSceneEnded{kv_EventHandler::eventCutSceneEnded,
                                        HubCallback([&] { say("milestone: cut-scene " + cutSceneName() + " watched"); })};
    const HubSubscription cutSceneSkipped{kv_EventHandler::eventCutSceneSkipped,
                                          HubCallback([&] { say("milestone: cut-scene " + cutSceneName() + " skipped"); })};
    for (const HubSubscription* sub : {&cutSceneStarted, &cutSceneEnded, &cutSceneSkipped}) sub->event.Add(sub->callback);
    const HubSubscription tutorialDone{kv_EventHandler::OnTutorialComplete,
                                       HubCallback([&] { say("milestone: tutorial complete"); })};
    tutorialDone.event.Add(tutorialDone.callback);
    int exitCode = 0;
    // Step until the game quits, the menu cannot go on, or the loaded scenes hold nothing
    // that could act. A headless run takes the coarsest step the fights stay sound at; a
    // real-time one shows every frame.
    const float dt = opt.realtime ? 1.f / 60.f : 1.f / 30.f;
    const auto wallStart = std::chrono::steady_clock::now();
    bool ended = false;
    long frames = 0;
    for (float t = 0.f; t < opt.maxSeconds && !e.quitRequested; t += dt) {
        if (opt.realtime) std::this_thread::sleep_until(wallStart + std::chrono::duration<float>(t));
        // A headless run waiting on a web answer gives the transfer real time instead of
        // racing through game time.
        if (auto* web = e.FindSystem<platform::web::WebRequests>(); web && !opt.realtime) web->WaitForActivity(5);
        e.Step(dt);
        ++frames;
        if (backAtMenu) {
            ended = true;
            break;
        }
        if (login && !login->Step()) {
            exitCode = 1;
            ended = true;
            break;
        }
        if (!menu.Step()) {
            exitCode = menu.offlineEnd() ? 0 : 1;
            ended = true;
            break;
        }
        if (look) look->Step();
        if (level) {
            level->Step();
            if (level->Finished()) level->PlayHonorRoad(); // tried each frame until the road is left
        }
        if (e.time().frameCount > 2 && !e.AnyGameObject(true)) {
            std::cerr << "brawler: nothing is left in the loaded scenes" << std::endl;
            exitCode = 1;
            ended = true;
            break;
        }
    }
    if (e.quitRequested) {
        exitCode = e.exitCode;
    } else if (!ended) {
        // A run that reaches its bound got stuck somewhere short of an end.
        std::cerr << "brawler: stopped after " << opt.maxSeconds << " s of game time without reaching an end"
                  << std::endl;
        exitCode = 2;
    }
    if (report) {
        report->gameSeconds = e.time().frameTime;
        report->steppedSeconds = static_cast<double>(frames) * dt;
    }
    // The pilot goes before the session resets the engine under it.
    level.reset();
    look.reset();
    return exitCode;
}

} // namespace app
