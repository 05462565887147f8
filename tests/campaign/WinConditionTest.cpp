/*
 * Tests how enemy deaths become a won game. An agent's OnDeath raises OnShooterAgentDeath, the
 * condition counts down and at zero dispatches itself to its subscribers; GameWinCheckSystem is
 * one of these, marks the condition as met and is asked for the result. Conditions and check
 * systems live on the stack here and must unhook themselves when destroyed, while the agents
 * belong to the engine, which is reset around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ai/kv_AIShooterAgent.h"
#include "campaign/WinConditions.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace {

class WinConditions : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The log capture outlives an engine reset, so it is emptied here to let a test find only
        // its own errors.
        engine::Debug::ClearCapture();
    }
    void TearDown() override { engine::Engine::Reset(); }

    std::vector<kv_AIShooterAgent*> Agents(int count) {
        std::vector<kv_AIShooterAgent*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(engine::Engine::Get().CreateGameObject("Bot_" + std::to_string(i))->AddComponent<kv_AIShooterAgent>());
        return out;
    }
};

// Dispatches when told.
class ManualCondition : public WinConditionEvent {};

} // namespace

TEST_F(WinConditions, KilledAllEnemiesDispatchesOnceWhenTheLastDies) {
    auto agents = Agents(3);
    WinConditionEvent_KilledAllEnemies condition(agents);
    std::vector<Velqo::Framework::Events::GameEvent*> dispatched;
    condition.Subscribe([&](Velqo::Framework::Events::GameEvent* e) { dispatched.push_back(e); });
    EXPECT_EQ(condition.totalEnemies, 3);
    ASSERT_EQ(condition.bots.size(), 3u);

    // The deaths come out of list order, 2, 0, 1, and the count goes from 3 to 1 to 0: only the
    // number left matters.
    agents[2]->OnDeath();
    agents[0]->OnDeath();
    EXPECT_EQ(condition.totalEnemies, 1);
    EXPECT_TRUE(dispatched.empty());
    agents[1]->OnDeath();
    EXPECT_EQ(condition.totalEnemies, 0);
    EXPECT_EQ(dispatched, std::vector<Velqo::Framework::Events::GameEvent*>{&condition});
}

TEST_F(WinConditions, AnEnemyDyingTwiceCountsOnce) {
    auto agents = Agents(2);
    WinConditionEvent_KilledAllEnemies condition(agents);
    int dispatched = 0;
    condition.Subscribe([&](Velqo::Framework::Events::GameEvent*) { ++dispatched; });
    agents[0]->OnDeath();
    // Counted again, this death would take the total from 1 to 0 and dispatch while the other
    // agent still lives.
    agents[0]->OnDeath();
    EXPECT_EQ(condition.totalEnemies, 1);
    EXPECT_EQ(dispatched, 0);
    agents[1]->OnDeath();
    agents[1]->OnDeath();
    EXPECT_EQ(dispatched, 1);
}

TEST_F(WinConditions, KilledAllEnemiesWithoutEnemiesLogsAndNeverDispatches) {
    WinConditionEvent_KilledAllEnemies condition({});
    EXPECT_TRUE(engine::Debug::CapturedContains(WinConditionEvent_KilledAllEnemies::NoBotsError, engine::LogType::Error, false));
    EXPECT_EQ(condition.totalEnemies, 0);
    // The total is 0 from the start, yet the check stays unmet because it goes by dispatches, not
    // by the count.
    GameWinCheckSystem check({&condition});
    EXPECT_FALSE(check.CheckForWinConditionAndReturnStatus());
}

TEST_F(WinConditions, ConditionOutlivedByItsEnemiesLeavesThemCallable) {
    auto agents = Agents(1);
    { WinConditionEvent_KilledAllEnemies condition(agents); }
    agents[0]->OnDeath(); // must not reach the destroyed condition
    // Zero listeners proves that the destructor unsubscribed.
    EXPECT_EQ(agents[0]->OnShooterAgentDeath.Count(), 0);
}

TEST_F(WinConditions, CheckSystemIsMetWhenEveryConditionHasDispatched) {
    GameWinCheckSystem none({});
    // With no conditions there is nothing left to wait for, so the check counts as met.
    EXPECT_TRUE(none.CheckForWinConditionAndReturnStatus());

    ManualCondition first, second;
    GameWinCheckSystem check({&first, &second});
    ASSERT_EQ(check.winConditionEvents.size(), 2u);
    EXPECT_EQ(check.winConditionEvents[0].first, &first);
    EXPECT_FALSE(check.CheckForWinConditionAndReturnStatus());
    second.Dispatch();
    EXPECT_FALSE(check.CheckForWinConditionAndReturnStatus());
    EXPECT_TRUE(check.winConditionEvents[1].second);
    first.Dispatch();
    EXPECT_TRUE(check.CheckForWinConditionAndReturnStatus());
}

TEST_F(WinConditions, CheckSystemStopsListeningOnceAConditionIsMet) {
    ManualCondition condition;
    int others = 0;
    condition.Subscribe([&](Velqo::Framework::Events::GameEvent*) { ++others; });
    {
        GameWinCheckSystem check({&condition});
        condition.Dispatch();
        EXPECT_TRUE(check.CheckForWinConditionAndReturnStatus());
    }
    condition.Dispatch(); // the system is gone; only the other listener hears it
    // One call for each dispatch: the base event does not hold back repeats.
    EXPECT_EQ(others, 2);
}
