// The boot step and the two loading overlays' bars.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneManager.h"
#include "engine/ui/Slider.h"
#include "framework/boot/BootTypes.h"
#include "framework/boot/UI_SceneLoading.h"

namespace {

// Every test starts and ends with a fresh engine. The logger flag is switched back on by hand on
// both sides, because the boot scene turns it off and the tests after it read captured logs.
class BootFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
        engine::RegisterEngineTypes();
        RegisterBootTypes();
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
    }
    // Steps by a fixed 1/60 s, so results depend on the number of frames and not on real time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
};

TEST_F(BootFixture, BootRunsOneFrameSilencesTheLogAndLoadsSceneOne) {
    engine::SceneManager::LoadScene(0);
    Frames(1);
    // After one frame the boot scene is still the active one but has already silenced the logger.
    // Scene 1 becomes active only with the second frame.
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Boot");
    EXPECT_FALSE(engine::Debug::loggerEnabled());
    // Emptied first, so an empty capture afterwards can only mean that the new message was
    // dropped.
    engine::Debug::ClearCapture();
    engine::Debug::Log("after boot");
    EXPECT_TRUE(engine::Debug::Captured().empty());
    engine::Debug::loggerEnabled() = true; // scene 1 may log its own set-up errors here
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1);
}

struct Bars {
    engine::GameObject* go;
    engine::Slider* bar;
};

Bars MakeBar() {
    auto* go = engine::Engine::Get().CreateGameObject("Bar");
    return {go, go->AddComponent<engine::Slider>()};
}

TEST_F(BootFixture, MenuLoadingBarRunsFromFiftyAndStopsWhenDone) {
    engine::Engine::Get().CreateScene("Menu", 1);
    auto [go, bar] = MakeBar();
    bar->maxValue = 100.f;
    auto* loading = go->AddComponent<UI_SceneLoading>();
    loading->progressBar = bar;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 10.f);
    auto op = std::make_shared<engine::SceneLoadOperation>();
    loading->SetSceneLoadOperation(op);
    EXPECT_FLOAT_EQ(bar->value(), 50.f);
    op->progress = 0.9f;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 95.f);
    // Progress stays at 0.9, so the unchanged 95 shows that finishing neither jumps the bar to 100
    // nor resets it.
    op->isDone = true;
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 95.f);
}

TEST_F(BootFixture, OperationsDoneAtOnceLeaveTheStartValue) {
    engine::Engine::Get().CreateScene("Level", 4);
    auto [go, bar] = MakeBar();
    bar->maxValue = 100.f;
    auto* menu = go->AddComponent<UI_SceneLoading>();
    auto* restart = go->AddComponent<UI_SceneLoadingGameRestart>();
    auto* layer = engine::Engine::Get().CreateGameObject("Overlay");
    // Must be assigned before the first frame, which is when the overlay hides it.
    restart->visibilityLayer = layer;
    Frames(1);
    EXPECT_FALSE(layer->activeSelf()) << "the restart overlay starts hidden";
    auto done = std::make_shared<engine::SceneLoadOperation>();
    done->progress = 1.f;
    done->isDone = true;
    menu->progressBar = bar;
    menu->SetSceneLoadOperation(done);
    Frames(1);
    // Progress 1 would give 100, but an operation that is done before its first frame no longer
    // moves the bar.
    EXPECT_FLOAT_EQ(bar->value(), 50.f);
    // Both components sit on one object and share the bar, so the menu one lets go of it before
    // the restart one is tested. The bar still holds 50 here, so the 0 below is the restart
    // overlay's own start value.
    menu->progressBar.reset();
    restart->progressBar = bar;
    restart->SetSceneLoadOperation(done);
    EXPECT_TRUE(layer->activeSelf());
    Frames(1);
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
}

} // namespace
