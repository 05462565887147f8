#pragma once
// A small menu world for the screens' pieces: the engine's, the player's and the
// menu's component types, one scene, a private preferences store, and builders of objects
// and components placed under a parent.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "frontend/menu/MenuTypes.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/PlayerTypes.h"

namespace menutest {

class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::ResetApplicationSettings();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        engine::RegisterEngineTypes();
        RegisterPlayerTypes();
        RegisterMenuTypes();
        engine::Engine::Get().CreateScene("Menu", 0);
        dir = std::filesystem::temp_directory_path() / ("menu-world-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(platform::PlayerPrefs::Open(dir));
    }
    void TearDown() override {
        engine::Engine::Reset();
        platform::PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 30.f);
    }
    engine::GameObject* Object(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    template <class T>
    T* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return Object(name, parent)->AddComponent<T>();
    }
    std::filesystem::path dir;
};

} // namespace menutest
