#pragma once
// A game session opened as the main job opens it: the boot scene, then the menu up to its
// home window with the services started, for a returning player ("Tester"). The
// developers' cheat record is put back when a test ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/GameSession.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDriver.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/match/kv_GameManager.h"
#include "frontend/devtools/CheatManager.h"
#include "platform/ads/MediationClient.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

namespace apptest {

class MenuSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("brawler-menu-session-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        platform::analytics::AnalyticsClient::Reset();
        platform::ads::MediationClient::Reset();
        session = std::make_unique<app::GameSession>(dir);
        ASSERT_TRUE(session->ok());
        platform::PlayerPrefs::SetInt("terms_conditions", 1);
        platform::PlayerPrefs::SetInt("TutorialComplete_FTUE", 1);
        platform::NetworkClient::SetNickName("Tester");
        engine::SceneManager::LoadScene(0);
        ASSERT_TRUE(StepUntilReal([] { return engine::SceneManager::GetActiveScene().name == "MainMenu"; }, 30.0));
        // The boot scene silences the log, as a release build does; the tools' lines are read here.
        engine::Debug::loggerEnabled() = true;
        ASSERT_TRUE(StepUntilReal(
            [] { return kv_LobbyUI::Instance() && kv_LobbyUI::Instance()->currentWindow == "room list"; }, 30.0));
        Frames(60); // the home window's fade
        engine::Debug::ClearCapture();
    }
    void TearDown() override {
        CheatManager& cheats = CheatManager::GetInstance();
        cheats.loadWithSingleEnemy = cheats.loadIgnoringMapProgressData = cheats.honorValueCheat = false;
        cheats.cheatedHonorValue = 25;
        session.reset();
        platform::analytics::AnalyticsClient::Reset();
        platform::ads::MediationClient::Reset();
        std::filesystem::remove_all(dir);
    }
    // Steps frames until `done`, for at most `seconds` of game time; the services' client
    // checks answer on their own threads, so each frame also gives them a moment.
    static bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0.f; t < seconds && !done(); t += 1.f / 30.f) {
            engine::Engine::Get().Step(1.f / 30.f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // The same, bounded by real time: the menu's start-up waits for those threads.
    static bool StepUntilReal(const std::function<bool()>& done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            engine::Engine::Get().Step(1.f / 30.f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    void LoadLevel() {
        engine::SceneManager::LoadScene("Level_08");
        ASSERT_TRUE(StepUntil([] { return engine::SceneManager::GetActiveScene().name == "Level_08"; }, 5.f));
        ASSERT_TRUE(StepUntil([] { return kv_GameManager::Instance() && kv_GameManager::Instance()->LocalPlayer; }, 10.f));
        Frames(30);
    }
    void SetField(const std::string& path, const std::string& text) {
        auto* field = ui.Get<engine::InputField>(path);
        ASSERT_NE(field, nullptr) << path;
        field->SetText("");
        ASSERT_TRUE(ui.Type(path, text));
    }
    static bool Logged(const std::string& line) {
        const auto& log = engine::Debug::Captured();
        return std::any_of(log.begin(), log.end(), [&](const engine::LogEntry& e) { return e.message == line; });
    }

    std::filesystem::path dir;
    std::unique_ptr<app::GameSession> session;
    engine::UiDriver ui;
};

} // namespace apptest
