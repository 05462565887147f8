#pragma once
// The settings screen tests' fixture: a private preferences store, the settings asset, and
// the shipped settings screen template placed as the menu places it (below the lobby UI)
// or as a level does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ui/UiDriver.h"
#include "frontend/settings/NewSettingsMenu.h"

namespace settingstest {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A menu: the lobby UI with its "settings" and "top menu" windows, the screen below it.
    void BuildMenu();
    // Shows the screen through the lobby's window switch, as the menu's settings button does.
    void OpenMenuScreen();
    // A level: a game manager and the UI root whose options canvas holds the screen.
    void BuildLevel();
    // Opens the options canvas, as the pause screen's options button does.
    void OpenLevelScreen();
    void Frames(int n);
    NewSettingsMenu& Screen();

    std::filesystem::path dir;
    engine::UiDriver ui;
};

} // namespace settingstest
