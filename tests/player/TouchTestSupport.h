/*
 * Prepares an empty engine with a fixed screen, scripted touches and a canvas, and lets tests move
 * time on by hand. TouchFixture does this before each test; the free functions serve fixtures with
 * another base class as well. A test puts touches into `script` for coming frames, and Step or Run
 * then plays them. The engine, the input source and the look finger are shared by the whole
 * process, so they are set afresh on every SetUp.
 */
#pragma once
// A phone screen of 1000 x 500 pixels with scripted fingers, the update dispatcher and a
// HUD canvas, plus builders for widgets placed by their lower-left corner and size.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/match/kv_UpdateManager.h"
#include "player/kv_TouchHelper.h"

namespace touchtest {

inline void PrepareScreen() {
    engine::ResetApplicationSettings();
    engine::Screen::width() = 1000;
    engine::Screen::height() = 500;
    // The look finger is a static member and would otherwise carry over from the previous test; -1
    // means none.
    kv_TouchHelper::m_Touch = -1;
}

inline engine::GameObject* MakeCanvas(const std::string& name = "HUD") {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
    go->AddComponent<engine::RectTransform>();
    go->AddComponent<engine::Canvas>();
    return go;
}

// A rectangle from `min` with `size`, relative to the parent's lower-left corner.
inline engine::GameObject* MakeRect(const std::string& name, engine::GameObject* parent, glm::vec2 min, glm::vec2 size) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
    // Without a parent the object stays at the root, outside any canvas, which the stick test uses
    // on purpose.
    if (parent) go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<engine::RectTransform>();
    // With anchors and pivot all at zero, the anchored position is the lower-left corner itself.
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.f);
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    return go;
}

inline engine::GameObject* MakeImage(const std::string& name, engine::GameObject* parent, glm::vec2 min, glm::vec2 size) {
    engine::GameObject* go = MakeRect(name, parent, min, size);
    go->AddComponent<engine::Image>();
    return go;
}

class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so everything below is created in the new engine.
        engine::Engine::Reset();
        PrepareScreen();
        engine::Debug::ClearCapture();
        engine::Engine::Get().CreateScene("Level", 0);
        script = std::make_shared<engine::ScriptedInputSource>();
        engine::Input::SetSource(script);
        engine::Engine::Get().CreateGameObject("Dispatcher")->AddComponent<kv_UpdateManager>();
        canvas = MakeCanvas();
    }
    void TearDown() override { engine::Engine::Reset(); }

    void Step(int frames = 1, float dt = 1.f / 60.f) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
    }
    void Run(float seconds, float dt = 1.f / 60.f) { engine::Engine::Get().Run(seconds, dt); }
    kv_TouchHelper* MakeHub() { return MakeRect("Hub", canvas, {0, 0}, {1, 1})->AddComponent<kv_TouchHelper>(); }

    std::shared_ptr<engine::ScriptedInputSource> script;
    engine::GameObject* canvas = nullptr;
};

} // namespace touchtest
