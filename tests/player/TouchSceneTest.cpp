// The touch HUD as a scene file builds it: field names, designer bindings from the widgets
// to the hub's handlers, and a finger on the attack button reaching the hub's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhoneHudScene.h"
#include "TouchTestSupport.h"
#include "engine/ComponentRegistry.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "engine/media/MediaTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/match/kv_EventHandler.h"
#include "player/CineCameraController.h"
#include "player/PlayerControlTypes.h"
#include "player/TouchButtons.h"
#include "player/TouchJoystick.h"
#include "support/SceneBuild.h"

namespace touchtest {
namespace {

using engine::Json;
using Callback = Velqo::Framework::Events::Callback<>;

// The keys are the exact field names of the components, so renaming a field breaks the scene. The
// rig covers the harder kinds of value: whole numbers for float fields, an enum given by name, a
// list of structs and a struct inside one of them. TheStickAndTheDirectorTakeTheirFields reads
// them back.
Json HudScene() {
    const Json rig = {{"name", "Rig"},
                      {"components", Json::array({Json{{"type", "CineCameraController"},
                                                       {"ZoomedOutActionCamFOV", 70},
                                                       {"RegainSpeedDelay", 3},
                                                       {"m_CameraShakeProperties",
                                                        Json::array({Json{{"Event", "Explosion"},
                                                                          {"AmplitudeGain", 4},
                                                                          {"TimeEnvelop", {{"m_DecayTime", 1.5}}}}})}}})}};
    return PhoneHudScene(Json{{"buttonState", {{"normalState", "fist"}, {"pressedState", "fist_down"}}}}, rig);
}

class TouchScene : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        // The component types are registered before the scene is built, because the scene names
        // them only as text.
        engine::RegisterUiTypes();
        engine::RegisterMediaTypes();
        RegisterPlayerControlTypes();
        // Each build error becomes a failure of its own, so one run lists them all before the
        // missing hub stops the test.
        const auto errors = testsupport::BuildInActiveScene(HudScene(), "Hud.json");
        for (const auto& e : errors) ADD_FAILURE() << e;
        Step();
        hub = kv_TouchHelper::Instance();
        ASSERT_NE(hub, nullptr);
        // One listener serves three events. The event's address is captured by value and turned
        // into a word, so `heard` keeps the order in which the different events arrived.
        for (auto* event : {&kv_TouchHelper::OnAttack, &kv_TouchHelper::OnTapAndHoldEnable, &kv_TouchHelper::OnTapAndHoldDisable}) {
            auto* e = event;
            e->Add(Callback(hub, [this, e] { heard.push_back(e == &kv_TouchHelper::OnAttack ? "attack"
                                                             : e == &kv_TouchHelper::OnTapAndHoldEnable ? "hold" : "release"); }));
        }
    }
    // The finger lands on the attack button and stays for one frame plus `seconds`; another frame
    // handles the lift. The real press is thus slightly longer than the argument.
    void Tap(float seconds) {
        script->At(0).TouchDown(1, {850, 100});
        Step();
        Run(seconds);
        script->At(0).TouchUp(1);
        Step();
    }
    kv_TouchHelper* hub = nullptr;
    std::vector<std::string> heard;
};

TEST_F(TouchScene, TheAttackButtonReachesTheHubOnceThePlayerHasSpawned) {
    Tap(0.1f);
    EXPECT_TRUE(heard.empty()) << "the HUD is off before the spawn";
    kv_EventHandler::PlayerLocalSpawnEvent();
    Tap(0.1f);
    EXPECT_EQ(heard, std::vector<std::string>({"attack"}));
    heard.clear();
    // After 0.6 s the press counts as a hold. A hold is reported again on each frame, so the test
    // checks the first and last word instead of the exact list, and then that no attack slipped in
    // between.
    Tap(0.6f);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "hold");
    EXPECT_EQ(heard.back(), "release");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "attack"), 0);
}

TEST_F(TouchScene, TheStickAndTheDirectorTakeTheirFields) {
    auto* stick = engine::GameObject::Find("HUD/Stick")->GetComponent<CustomFloatingJoystick>();
    ASSERT_NE(stick, nullptr);
    EXPECT_FLOAT_EQ(stick->deadZone, 0.1f);
    EXPECT_TRUE(stick->returnToOriginalPositionOnUp);
    // The references must point to the right children, not merely be set, so the names of the
    // objects are compared as well.
    ASSERT_TRUE(stick->background);
    EXPECT_EQ(stick->background->gameObject()->name, "Back");
    EXPECT_EQ(stick->handle->gameObject()->name, "Knob");
    auto* director = engine::GameObject::Find("Rig")->GetComponent<CineCameraController>();
    ASSERT_NE(director, nullptr);
    EXPECT_FLOAT_EQ(director->ZoomedOutActionCamFOV, 70.f);
    EXPECT_FLOAT_EQ(director->RegainSpeedDelay, 3.f);
    ASSERT_EQ(director->m_CameraShakeProperties.size(), 1u);
    EXPECT_EQ(director->m_CameraShakeProperties[0].Event, CameraShakeEvent::Explosion);
    EXPECT_FLOAT_EQ(director->m_CameraShakeProperties[0].TimeEnvelop.m_DecayTime, 1.5f);
    auto* attack = engine::GameObject::Find("HUD/Attack")->GetComponent<kv_TouchAndHoldButton>();
    EXPECT_EQ(attack->GetComponent<engine::Image>()->sprite, "fist") << "the normal look at first run";
}

} // namespace
} // namespace touchtest
