/*
 * Gives each HUD test a reset engine, builds its scene and steps frames by hand. SetUp must come
 * before Build, as it registers the component types that scenes name. TearDown unloads edited
 * settings and restores normal time after tests that freeze it.
 */
#include "HudTestSupport.h"

#include "engine/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/Time.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/hud/HudTypes.h"
#include "support/SceneBuild.h"

namespace hudtest {

void HudFixture::SetUp() {
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    engine::RegisterEngineTypes();
    RegisterSettingsTypes();
    RegisterHudTypes();
    kv_GameData::Unload();
}

void HudFixture::TearDown() {
    engine::Engine::Reset();
    kv_GameData::Unload();
    engine::Time::SetTimeScale(1.f);
}

void HudFixture::Build(const std::string& json) {
    const auto errors = testsupport::BuildInActiveScene(engine::Json::parse(json), "hud-test.json");
    for (const std::string& e : errors) ADD_FAILURE() << e;
}

void HudFixture::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(dt);
}

float HudFixture::RunUntil(const std::function<bool()>& done, float seconds, float dt) {
    float t = 0.f;
    // The condition is checked before each step, so one that already holds takes 0 s.
    while (!done() && t < seconds) {
        engine::Engine::Get().Step(dt);
        t += dt;
    }
    return t;
}

} // namespace hudtest
