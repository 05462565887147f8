#pragma once
// A fresh engine with the HUD's types registered and the shipped settings asset, and small
// builders for the widgets the HUD tests place.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace hudtest {

class HudFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a scene document into the active scene; fails the test on a loader error.
    void Build(const std::string& json);
    void Frames(int count, float dt = 1.f / 60.f);
    // Steps until `done` holds or `seconds` of real time passed; returns the seconds taken.
    float RunUntil(const std::function<bool()>& done, float seconds, float dt = 1.f / 60.f);
};

} // namespace hudtest
