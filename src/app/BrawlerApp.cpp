#include "app/BrawlerApp.h"

#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneManager.h"
#include "engine/Random.h"
#include "platform/prefs/PlayerPrefs.h"

namespace app {

namespace {
struct Options {
    uint64_t seed = 1;
    std::string level;
    std::string dataDir = "brawler-data";
    bool realtime = false;
    bool quiet = false;
    float maxSeconds = 3600.f;
};
} // namespace

int RunBrawler(int argc, char** argv) {
    CLI::App cli{"Brawler: plays the game headless from the boot scene."};
    Options opt;
    cli.set_version_flag("--version", std::string("brawler ") + BRAWLER_VERSION);
    cli.add_option("--seed", opt.seed, "Seed of the game's random generator");
    cli.add_option("--level", opt.level, "Load this level scene directly instead of the boot scene");
    cli.add_option("--data-dir", opt.dataDir, "Directory for preferences and the embedded back end");
    cli.add_flag("--realtime", opt.realtime, "Run at wall-clock speed instead of as fast as possible");
    cli.add_flag("--quiet", opt.quiet, "Print nothing but errors");
    cli.add_option("--max-seconds", opt.maxSeconds, "Stop after this much game time");
    CLI11_PARSE(cli, argc, argv);

    engine::Random::InitState(opt.seed);
    engine::Debug::echo() = !opt.quiet;
    std::filesystem::create_directories(opt.dataDir);
    platform::PlayerPrefs::Open(opt.dataDir);

    engine::Engine& e = engine::Engine::Get();
    engine::RegisterEngineTypes();
    engine::SceneManager::AddSceneLoadedListener([&](engine::Scene& scene) {
        if (!opt.quiet) std::cout << "scene loaded: " << scene.name << " (build index " << scene.buildIndex << ")" << std::endl;
    });
    if (opt.level.empty())
        engine::SceneManager::LoadScene(0);
    else
        engine::SceneManager::LoadScene(opt.level);

    // Step until the game quits, or until the loaded scenes hold nothing that could act.
    const float dt = 1.f / 60.f;
    for (float t = 0.f; t < opt.maxSeconds && !e.quitRequested; t += dt) {
        e.Step(dt);
        if (e.time().frameCount > 2 && e.AllGameObjects(true).empty()) break;
    }
    platform::PlayerPrefs::Close();
    return e.exitCode;
}

} // namespace app
