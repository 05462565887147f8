/*
 * Boots a game session on a throwaway data directory and steps the engine until the lobby shows
 * its home window. OpenMenu builds the session, lets the caller change the back end, loads the
 * scene and hands the waiting to StepUntil, which polls the lobby's current window between frames.
 * SetUp has to pick the directory before that, and TearDown drops the session before deleting the
 * files under it.
 */
#include "MenuTestSupport.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/prefs/PlayerPrefs.h"

namespace menutest {

void MenuFixture::SetUp() {
    dir = std::filesystem::temp_directory_path() / ("brawler-menu-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir);
}

void MenuFixture::TearDown() {
    session.reset();
    std::filesystem::remove_all(dir);
}

platform::backend::EmbeddedBackend& MenuFixture::Backend() const {
    return *dynamic_cast<platform::backend::EmbeddedBackend*>(platform::backend::Client().get());
}

bool MenuFixture::StepUntil(const std::function<bool()>& done, float seconds) {
    // The start-up's client checks answer on their own threads, in real time: each frame
    // leaves them a moment, and the wait is bounded in real time as well.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(seconds, 10.f));
    // The wait gives up only when both the game time and the real time are spent. Asked for 2
    // seconds, it runs some 60 frames and then goes on stepping until 10 real seconds have passed.
    for (float t = 0.f; !done(); t += 1.f / 30.f) {
        if (t >= seconds && std::chrono::steady_clock::now() >= end) break;
        engine::Engine::Get().Step(1.f / 30.f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

void MenuFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 30.f);
}

bool MenuFixture::Shown(const std::string& path) const {
    // One trailing slash is dropped before the lookup, and a path that finds nothing counts as not
    // shown.
    const engine::GameObject* go = ui.Find(path.ends_with('/') ? path.substr(0, path.size() - 1) : path);
    return go && go->activeInHierarchy();
}

bool MenuFixture::OpenMenu(const std::function<void(platform::backend::EmbeddedBackend&)>& beforeMenu) {
    session = std::make_unique<app::GameSession>(dir);
    if (!session->ok()) return false;
    if (beforeMenu) beforeMenu(Backend());
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    engine::Debug::loggerEnabled() = true;
    // Clearing before the load leaves only what is logged from here on in the capture.
    engine::Debug::ClearCapture();
    engine::SceneManager::LoadScene("MainMenu");
    auto window = [] {
        kv_LobbyUI* lobby = kv_LobbyUI::Instance();
        return lobby ? lobby->currentWindow : std::string();
    };
    if (!StepUntil([&] { return window() == "player name" || window() == "room list"; }, 30.f)) {
        ADD_FAILURE() << "the menu stopped at window '" << window() << "'";
        return false;
    }
    if (window() == "player name") {
        // The result of this wait needs no check, as the click below gives its own reason when it
        // fails.
        StepUntil([&] { return static_cast<bool>(ui.CanClick("MenuCanvas/player name/OK")); }, 5.f);
        const engine::UiResult r = ui.Click("MenuCanvas/player name/OK");
        if (!r) {
            ADD_FAILURE() << "the name window's OK: " << r.reason;
            return false;
        }
    }
    // The home window has faded in once its play button takes clicks.
    return StepUntil([&] { return window() == "room list" && ui.CanClick("MenuCanvas/room list/Play"); }, 10.f);
}

} // namespace menutest
