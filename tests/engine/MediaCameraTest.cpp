// Pins the camera rig: which camera the brain takes, free-look axes and orbits,
// state-driven selection (by a state and by an animator), the framing group and shakes.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/media/CameraBrain.h"
#include "engine/media/ImpulseSource.h"
#include "engine/media/TargetGroup.h"
#include "engine/media/VirtualCamera.h"

using namespace engine;

namespace {

// Builds small scenes of virtual cameras, steps the engine, and checks which one the CameraBrain
// took and where that put the main camera. The brain chooses during a step, copies the chosen pose
// to its own transform and notes a cut when the live camera changes, so a test must call Frames
// after an edit before it reads the brain. Objects are made through the Engine singleton and held
// here as raw pointers, which SetUp fetches anew after its Reset.
class CameraRig : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Rig", 0);
        brain = Engine::Get().CreateGameObject("Main Camera")->AddComponent<CameraBrain>();
        player = Engine::Get().CreateGameObject("Player")->transform();
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
    }
    // The parent is set before the component is added, so a child camera already sits under its
    // selector when it comes into being. Creation order also counts, since it settles ties in
    // priority.
    template <class T>
    T* Cam(const std::string& name, int priority = 10, Transform* parent = nullptr) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent);
        auto* c = go->AddComponent<T>();
        c->Priority = priority;
        return c;
    }
    std::vector<std::string> Cuts() const {
        std::vector<std::string> out;
        for (const auto& c : brain->cuts()) out.push_back(c.camera);
        return out;
    }
    CameraBrain* brain = nullptr;
    Transform* player = nullptr;
};

TEST_F(CameraRig, BrainTakesTheHighestPriorityThenTheLatestEnabled) {
    auto* a = Cam<VirtualCamera>("A", 10);
    auto* b = Cam<VirtualCamera>("B", 20);
    // C ties with B and wins because it was enabled later. Once C is off B leads, and with B
    // inactive the lower A is left; switching B back on beats A by priority. The first choice
    // counts as a cut too, which makes four.
    auto* c = Cam<VirtualCamera>("C", 20);
    a->transform()->SetPosition({1, 2, 3});
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), c);
    c->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    b->gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(brain->transform()->position(), glm::vec3(1, 2, 3));
    b->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"C", "B", "A", "B"}));
}

TEST_F(CameraRig, VirtualCameraFollowsAndLooksAt) {
    auto* cam = Cam<VirtualCamera>("Resting");
    cam->Follow = Ref<Transform>(player);
    cam->LookAt = Ref<Transform>(player);
    cam->followOffset = {0, 2, -4};
    cam->m_Lens.FieldOfView = 55.f;
    player->SetPosition({10, 0, 10});
    Frames(1);
    EXPECT_EQ(brain->output().position, glm::vec3(10, 2, 6));
    EXPECT_FLOAT_EQ(brain->output().fieldOfView, 55.f);
    const glm::vec3 toPlayer = glm::normalize(player->position() - brain->transform()->position());
    EXPECT_NEAR(glm::dot(brain->transform()->forward(), toPlayer), 1.f, 1e-5f);
}

TEST_F(CameraRig, FreeLookAxesReadTheirInputAxes) {
    auto script = std::make_shared<ScriptedInputSource>();
    Input::SetSource(script);
    auto* look = Cam<FreeLookCamera>("Action");
    look->m_XAxis.m_InputAxisName = "Mouse X";
    look->m_YAxis.m_InputAxisName = "Mouse Y";
    // At 300 * 0.1 = 30 degrees a frame, 150 reaches 180 and is stored as -180, then -150. The
    // vertical value loses 0.2 a frame, so 0.1 would become -0.1 and is held at 0.
    look->m_XAxis.Value = 150.f;
    auto* still = Cam<FreeLookCamera>("Combat");
    script->At(0).SetAxis("Mouse X", 1.f).SetAxis("Mouse Y", -1.f);
    struct Expect {
        float x, y;
    };
    // 300 degrees a second wraps past 180; the vertical axis clamps at the bottom orbit.
    const Expect frames[] = {{-180.f, 0.3f}, {-150.f, 0.1f}, {-120.f, 0.f}};
    for (const auto& e : frames) {
        Frames(1);
        EXPECT_NEAR(look->m_XAxis.Value, e.x, 1e-3f);
        EXPECT_NEAR(look->m_YAxis.Value, e.y, 1e-5f);
        EXPECT_FLOAT_EQ(look->m_XAxis.m_InputAxisValue, 1.f);
    }
    EXPECT_FLOAT_EQ(still->m_XAxis.Value, 0.f); // no input axis: the game moves it
    look->m_XAxis.m_MaxSpeed *= 0.8f;
    // The scripted axis still reads 1, so the camera would turn 300 * 0.8 * 0.1 = 24 degrees a
    // frame; it stays at -120 because the axes run on scaled time.
    Time::SetTimeScale(0.f);
    Frames(3);
    EXPECT_NEAR(look->m_XAxis.Value, -120.f, 1e-3f);
}

TEST_F(CameraRig, FreeLookOrbitsItsFollowTarget) {
    auto* look = Cam<FreeLookCamera>("Action");
    look->Follow = Ref<Transform>(player);
    look->LookAt = Ref<Transform>(player);
    struct Case {
        float x, y;
        BindingMode binding;
        float playerYaw;
        glm::vec3 position;
    };
    // The vertical value blends three orbits of height and radius: 0.4 and 1.3 at 0, 2.5 and 3 at
    // 0.5, 4.5 and 1.75 at 1. At 0.75 it is halfway between the upper two, so 3.5 and 2.375. World
    // space ignores the player's yaw, while the locked mode adds it, so a yaw of 90 lands where x
    // = 90 does.
    const Case cases[] = {
        {0, 0.5f, BindingMode::WorldSpace, 0, {0, 2.5f, -3}},
        {0, 1.f, BindingMode::WorldSpace, 0, {0, 4.5f, -1.75f}},
        {0, 0.f, BindingMode::WorldSpace, 0, {0, 0.4f, -1.3f}},
        {0, 0.75f, BindingMode::WorldSpace, 0, {0, 3.5f, -2.375f}},
        {90, 0.5f, BindingMode::WorldSpace, 0, {-3, 2.5f, 0}},
        {0, 0.5f, BindingMode::WorldSpace, 90, {0, 2.5f, -3}},
        {0, 0.5f, BindingMode::LockToTargetWithWorldUp, 90, {-3, 2.5f, 0}},
    };
    for (const auto& c : cases) {
        look->m_XAxis.Value = c.x;
        look->m_YAxis.Value = c.y;
        look->m_BindingMode = c.binding;
        player->SetEulerAngles({0, c.playerYaw, 0});
        Frames(1);
        const glm::vec3 p = brain->transform()->position();
        EXPECT_NEAR(glm::distance(p, c.position), 0.f, 1e-4f) << "x " << c.x << " y " << c.y << " yaw " << c.playerYaw;
        EXPECT_NEAR(glm::dot(brain->transform()->forward(), glm::normalize(-p)), 1.f, 1e-4f);
    }
}

TEST_F(CameraRig, StateDrivenCameraSelectsItsChildByState) {
    auto* selector = Cam<StateDrivenCamera>("Selector", 10);
    auto* action = Cam<FreeLookCamera>("Action", 10, selector->transform());
    // With 100 it would beat its own selector at 10 if children entered the brain's choice;
    // ActiveVirtualCamera must still be the selector, and LiveCamera the child it picked.
    auto* combat = Cam<FreeLookCamera>("Combat", 100, selector->transform());
    selector->m_Instructions = {{"ActionCamera", Ref<VirtualCameraBase>(action)}, {"CombatCamera", Ref<VirtualCameraBase>(combat)}};
    struct Case {
        const char* state;
        const VirtualCameraBase* live;
    };
    const Case cases[] = {{"CombatCamera", combat}, {"ActionCamera", action}, {"Unmapped", action}, {"CombatCamera", combat}};
    for (const auto& c : cases) {
        selector->SetState(c.state);
        Frames(1);
        EXPECT_EQ(brain->ActiveVirtualCamera(), selector) << c.state;
        EXPECT_EQ(brain->LiveCamera(), c.live) << c.state;
    }
    // Four states but three cuts: the unmapped one leaves Action live, and a step without a change
    // adds none.
    EXPECT_EQ(Cuts(), (std::vector<std::string>{"Combat", "Action", "Combat"}));
    combat->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), action); // a mapped camera that is off falls back to the first child
    auto* overview = Cam<VirtualCamera>("Overview", 20);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), overview); // the children's priorities do not compete
}

TEST_F(CameraRig, StateDrivenCameraFollowsAnAnimatorState) {
    GameObject* rig = Engine::Get().CreateGameObject("Rig");
    auto* animator = rig->AddComponent<Animator>();
    DecodeContext ctx;
    const Json controller = Json::parse(R"({"layers": [{"name": "Base", "states": [
        {"name": "ActionCamera", "clip": {"name": "A", "length": 1}},
        {"name": "CombatCamera", "clip": {"name": "C", "length": 1}}]}]})");
    animator->SetController(AnimatorController::FromJson(controller, ctx));
    ASSERT_TRUE(ctx.errors.empty()) << ctx.errors.front();
    auto* selector = Cam<StateDrivenCamera>("Selector", 10, rig->transform());
    auto* action = Cam<VirtualCamera>("Action", 10, selector->transform());
    auto* combat = Cam<VirtualCamera>("Combat", 10, selector->transform());
    // With a target set, the state comes from the animator and SetState is not needed. The
    // controller names no default, and the first step finds it in ActionCamera, the first listed.
    selector->m_AnimatedTarget = Ref<Animator>(animator);
    selector->m_Instructions = {{"ActionCamera", Ref<VirtualCameraBase>(action)}, {"CombatCamera", Ref<VirtualCameraBase>(combat)}};
    Frames(1);
    EXPECT_EQ(brain->LiveCamera(), action);
    animator->Play("CombatCamera", 0, 0.f);
    Frames(1);
    EXPECT_EQ(selector->CurrentState(), "CombatCamera");
    EXPECT_EQ(brain->LiveCamera(), combat);
}

TEST_F(CameraRig, TargetGroupFramesItsLiveTargets) {
    auto* group = Engine::Get().CreateGameObject("TargetGroup")->AddComponent<TargetGroup>();
    Transform* enemy = Engine::Get().CreateGameObject("Enemy")->transform();
    enemy->SetPosition({4, 0, 0});
    group->AddMember(player, 1.f, 0.5f);
    group->AddMember(enemy, 1.f, 1.f);
    // The second call is ignored whole, weight included: with a weight of 5 the centre below would
    // be 20 / 6, not 2.
    group->AddMember(enemy, 5.f, 1.f); // already a member
    EXPECT_EQ(group->m_Targets.size(), 2u);
    Frames(1);
    EXPECT_EQ(group->transform()->position(), glm::vec3(2, 0, 0));
    // The radius reaches the far edge of the widest member: from x = 2 the player needs 2 + 0.5
    // and the enemy 2 + 1, so 3.
    EXPECT_FLOAT_EQ(group->Radius(), 3.f);
    group->m_Targets[1].weight = 3.f;
    EXPECT_EQ(group->Center(), glm::vec3(3, 0, 0));
    group->m_Targets[1].target.reset(); // no enemy being fought
    Frames(1);
    EXPECT_EQ(group->transform()->position(), glm::vec3(0, 0, 0));
    group->RemoveMember(player);
    EXPECT_TRUE(group->IsEmpty());
    EXPECT_EQ(group->FindMember(player), -1);
}

TEST_F(CameraRig, ImpulseEnvelopeRisesHoldsAndFalls) {
    // Rise, hold and fall times. At 0.05 the rise is half done; at 0.5 the fall has 0.2 of its 0.4
    // left, so 0.5 again; the sum, 0.7, is the duration.
    const ImpulseEnvelope env{0.1f, 0.2f, 0.4f};
    struct Case {
        float t, value;
    };
    const Case cases[] = {{-0.1f, 0.f}, {0.f, 0.f}, {0.05f, 0.5f}, {0.1f, 1.f}, {0.25f, 1.f}, {0.5f, 0.5f}, {0.7f, 0.f}, {2.f, 0.f}};
    for (const auto& c : cases) EXPECT_NEAR(env.Value(c.t), c.value, 1e-5f) << "t=" << c.t;
    EXPECT_FLOAT_EQ(env.Duration(), 0.7f);
}

TEST_F(CameraRig, ImpulsesAreRecordedAndShakeTheCamera) {
    auto* cam = Cam<VirtualCamera>("Action");
    cam->transform()->SetPosition({0, 1, 0});
    auto* source = Engine::Get().CreateGameObject("Shaker")->AddComponent<ImpulseSource>();
    source->m_ImpulseDefinition.m_AmplitudeGain = 0.5f;
    source->m_ImpulseDefinition.m_TimeEnvelope = {0.f, 1.f, 0.f};
    Frames(1);
    source->GenerateImpulse();
    source->GenerateImpulse(2.f);
    source->m_ImpulseDefinition.m_AmplitudeGain = 9.f; // records keep the definition they were made with
    Frames(1);
    ASSERT_EQ(source->impulses().size(), 2u);
    EXPECT_EQ(source->impulses()[1].velocity, glm::vec3(0, -2, 0));
    EXPECT_FLOAT_EQ(source->impulses()[1].definition.m_AmplitudeGain, 0.5f);
    EXPECT_FLOAT_EQ(source->impulses()[0].time, 0.1f);
    // Overlapping impulses add up: 1 * 0.5 and 2 * 0.5 are taken from the camera's height of 1,
    // giving -0.5. The gain of 9 set since has no part in it.
    EXPECT_NEAR(brain->transform()->position().y, 1.f - 0.5f - 1.f, 1e-5f);
    // Ten more steps bring the impulses' age to 1.1 s, past their one-second envelope. The camera
    // returns to its own height, so a shake must not build up in the virtual camera's position.
    Frames(10);
    EXPECT_NEAR(brain->transform()->position().y, 1.f, 1e-5f);
    source->GenerateImpulse(glm::vec3(1, 0, 0));
    EXPECT_EQ(source->impulses().back().velocity, glm::vec3(1, 0, 0));
}

} // namespace
