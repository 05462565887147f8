#pragma once
// The shipped menu scene, run through the game session as the main job runs it, up to its
// home window; the back end's seed data may be changed before the menu starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "engine/ui/UiDriver.h"

namespace platform::backend {
class EmbeddedBackend;
}

namespace menutest {

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the session on a fresh data directory (the seed data applied, then `beforeMenu`),
    // loads the menu and steps until its home window shows. False when it never did.
    bool OpenMenu(const std::function<void(platform::backend::EmbeddedBackend&)>& beforeMenu = {});
    platform::backend::EmbeddedBackend& Backend() const;

    // Steps frames until `done` (at most `seconds` of game time).
    static bool StepUntil(const std::function<bool()>& done, float seconds = 10.f);
    static void Frames(int n);
    // The object at a path is active in the hierarchy.
    bool Shown(const std::string& path) const;

    engine::UiDriver ui;
    std::filesystem::path dir;
    std::unique_ptr<app::GameSession> session;
};

} // namespace menutest
