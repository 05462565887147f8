// The boss's entrance: hidden until the entry event, the 10 m walk-in, and the start once
// the walk has ended and a fade has completed, in either order.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "TicketTestSupport.h"
#include "ai/BossCutsceneBot.h"

namespace {

class StandInEntry : public engine::Component, public IMajorEntryPoint {
public:
    engine::Ref<engine::Transform> point;
    engine::Transform* MajorEntryTransform() const override { return point.get(); }
};

class StandInCamera : public engine::Component, public IBossEntryCamera {
public:
    int shown = 0;
    float slowMotion = 0.f;
    Velqo::Framework::Events::Multicast<> fade;
    void ShowMajorEntry() override { ++shown; }
    void RaiseSlowMotion(float regainDelay) override { slowMotion = regainDelay; }
    Velqo::Framework::Events::Multicast<>& FadeCompleted() override { return fade; }
};

class BossEntry : public ::testing::Test {
protected:
    static constexpr float kStep = 1.f / 60.f;
    void SetUp() override {
        engine::Engine::Reset();
        engine::Engine::Get().CreateScene("Boss", 0);
        auto* entry = engine::Engine::Get().CreateGameObject("Entry");
        entry->transform()->SetPosition({50, 0, 50});
        entry->AddComponent<StandInEntry>()->point = entry->transform();
        camera = engine::Engine::Get().CreateGameObject("Camera")->AddComponent<StandInCamera>();
        auto* go = engine::Engine::Get().CreateGameObject("Boss");
        brain = go->AddComponent<StandInBrain>();
        boss = go->AddComponent<CutsceneBot>();
        engine::Engine::Get().Step(kStep);
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }

    StandInCamera* camera = nullptr;
    StandInBrain* brain = nullptr;
    CutsceneBot* boss = nullptr;
};

TEST_F(BossEntry, HiddenUntilEntryThenWalksTenMetresAndStartsOnTheFade) {
    EXPECT_FALSE(brain->skinShown);
    EXPECT_FALSE(boss->BotVisibility);
    kv_EventHandler::TriggerBossEntry.Invoke();
    EXPECT_TRUE(boss->BotVisibility);
    EXPECT_TRUE(brain->skinShown);
    EXPECT_EQ(boss->transform()->position(), glm::vec3(50, 0, 50));
    Run(2.05f);
    EXPECT_EQ(camera->shown, 1);
    EXPECT_FLOAT_EQ(camera->slowMotion, 5.f);
    Run(4.5f);
    EXPECT_FALSE(boss->WalkEnded()) << "10 m at 1.5 m/s take about 6.7 s";
    Run(0.3f);
    ASSERT_TRUE(boss->WalkEnded());
    const float walked = glm::distance(boss->transform()->position(), glm::vec3(50, 0, 50));
    EXPECT_GE(walked, 10.f);
    EXPECT_LE(walked, 10.f + 1.5f * kStep + 1e-4f);
    EXPECT_FALSE(boss->StartBrain);
    camera->fade.Invoke();
    EXPECT_TRUE(boss->StartBrain);
    EXPECT_EQ(brain->startCalls, 1);
    camera->fade.Invoke();
    EXPECT_EQ(brain->startCalls, 1) << "one start";
}

TEST_F(BossEntry, FadeBeforeTheWalkEndsStartsTheBrainWhenTheWalkEnds) {
    kv_EventHandler::TriggerBossEntry.Invoke();
    Run(3.f);
    camera->fade.Invoke();
    EXPECT_FALSE(boss->StartBrain) << "still walking";
    Run(4.f);
    EXPECT_TRUE(boss->WalkEnded());
    EXPECT_TRUE(boss->StartBrain);
    EXPECT_EQ(brain->startCalls, 1);
}

TEST_F(BossEntry, WalkStandsStillWhileTimeIsFrozen) {
    kv_EventHandler::TriggerBossEntry.Invoke();
    engine::Time::SetTimeScale(0.f);
    Run(10.f);
    EXPECT_FALSE(boss->WalkEnded());
    EXPECT_EQ(camera->shown, 0);
    engine::Time::SetTimeScale(1.f);
}

} // namespace
