/*
 * Gives each settings test a clean engine, a preferences store of its own in a temporary
 * directory, and a scene built from JSON, either a menu or a level. A test stores its preferences
 * first, then builds one of the two scenes, then opens the screen through the lobby UI or the
 * options canvas. Both scenes place the same SettingsScreen template, so differences in its
 * behaviour come from what stands around it.
 */
#include "SettingsTestSupport.h"

#include <random>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "framework/audio/AudioTypes.h"
#include "framework/boot/BootTypes.h"
#include "framework/lobby/LobbyTypes.h"
#include "framework/match/MatchRegistration.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/UtilityTypes.h"
#include "frontend/hud/HudTypes.h"
#include "frontend/hud/kv_UIReferences.h"
#include "frontend/settings/SettingsScreenTypes.h"
#include "frontend/texts/kv_GameTexts.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/SceneBuild.h"

namespace settingstest {

void SettingsFixture::SetUp() {
    engine::Engine::Reset();
    engine::ResetApplicationSettings();
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    engine::Debug::loggerEnabled() = true;
    engine::Debug::ClearCapture();
    // Registration has to come before a scene is built, because the JSON names its components by
    // type.
    engine::RegisterEngineTypes();
    Velqo::Utils::RegisterUtilityTypes();
    RegisterSettingsTypes();
    RegisterMatchTypes();
    RegisterBootTypes();
    RegisterLobbyTypes();
    RegisterAudioTypes();
    RegisterHudTypes();
    RegisterSettingsScreenTypes();
    // A test may change the loaded defaults; unloading makes the next one read them afresh.
    kv_GameData::Unload();
    kv_GameTexts::Unload();
    // The random part keeps tests that run at the same time out of each other's store.
    dir = std::filesystem::temp_directory_path() / ("settings-test-" + std::to_string(std::random_device{}()));
    ASSERT_TRUE(platform::PlayerPrefs::Open(dir));
}

void SettingsFixture::TearDown() {
    engine::Engine::Reset();
    kv_GameData::Unload();
    kv_GameTexts::Unload();
    // Closed before the directory is removed, so no open store is left on deleted files.
    platform::PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}

void SettingsFixture::BuildMenu() {
    const engine::Json doc = engine::Json::parse(R"({"objects": [
        {"name": "Lobby", "components": [{"type": "kv_LobbyUI", "MainWindowName": "room list", "windows": [
            {"Name": "settings", "UIRoot": {"ref": "Lobby/SettingsScreen"}},
            {"Name": "top menu", "UIRoot": {"ref": "TopMenu"}},
            {"Name": "room list", "UIRoot": {"ref": "Home"}}]}],
         "children": [{"template": "SettingsScreen", "name": "SettingsScreen", "active": false}]},
        {"name": "TopMenu", "active": false},
        {"name": "Home", "active": false}]})");
    const auto errors = testsupport::BuildInActiveScene(doc, "menu.json");
    ASSERT_TRUE(errors.empty()) << errors.front();
}

void SettingsFixture::OpenMenuScreen() {
    kv_LobbyUI::Instance()->ChangeWindow("settings");
    Frames(1);
    ASSERT_TRUE(ui.Find("Lobby/SettingsScreen")->activeInHierarchy());
}

void SettingsFixture::BuildLevel() {
    // Options is inactive while the screen inside it is active, so showing the canvas is enough to
    // bring the screen up.
    const engine::Json doc = engine::Json::parse(R"({"objects": [
        {"name": "GameManager", "components": [{"type": "kv_GameManager"}]},
        {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                      {"type": "kv_UIReferences", "optionsCanvas": {"ref": "UI/Options"}}],
         "children": [{"name": "Options", "active": false, "components": [{"type": "RectTransform"}],
                       "children": [{"template": "SettingsScreen", "name": "SettingsScreen"}]}]}]})");
    const auto errors = testsupport::BuildInActiveScene(doc, "level.json");
    ASSERT_TRUE(errors.empty()) << errors.front();
}

void SettingsFixture::OpenLevelScreen() {
    kv_UIReferences::Instance()->ToggleOptionsCanvas(true);
    Frames(1);
    ASSERT_TRUE(ui.Find("UI/Options/SettingsScreen")->activeInHierarchy());
}

void SettingsFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
}

// The search includes inactive objects, so this works before the screen is opened, but a scene
// must have been built.
NewSettingsMenu& SettingsFixture::Screen() { return *engine::FindObjectOfType<NewSettingsMenu>(true); }

} // namespace settingstest
