/*
 * Drives a clock by hand and compares the order in which its callbacks ran with an expected log.
 * Advance adds dt to the elapsed time, runs the update observers in registration order, then fires
 * the due timers by due time, with ties in insertion order. Callbacks are identified by the
 * address passed as key, with timers and observers keyed separately. Many tests add or remove
 * callbacks from inside a running one, where additions wait for the next advance and removals
 * apply at once.
 */
#include "platform/behaviour_tree/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Random.h"

using platform::bt::Clock;

namespace {

// Distinct keys that outlive every clock of a test.
const char kA = 'a', kB = 'b', kC = 'c', kD = 'd';

class BehaviourTreeClock : public ::testing::Test {
protected:
    Clock clock;
    std::vector<std::string> log;

    // The entry is captured by copy because the callback runs after the argument is gone.
    Clock::Callback Log(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }
};

struct DueCase {
    const char* name;
    std::vector<std::pair<std::string, float>> timers;  // added in this order
    float dt;
    std::vector<std::string> fired;
};

class BehaviourTreeClockDueOrder : public BehaviourTreeClock, public ::testing::WithParamInterface<DueCase> {};

TEST_P(BehaviourTreeClockDueOrder, FiresDueTimersInDueOrderTiesInInsertionOrder) {
    const DueCase& c = GetParam();
    // Binding by reference makes `&entry` the address of the string inside the parameter, a
    // distinct key per timer that stays valid. With a copy, the loop could reuse one address and
    // later timers would replace earlier ones.
    for (const auto& [entry, delay] : c.timers) clock.AddTimer(&entry, delay, Log(entry));
    clock.Advance(c.dt);
    EXPECT_EQ(log, c.fired);
}

// In TiesInInsertionOrder, b and d are due at 0.5 and a and c at 1, so an advance of 1 fires b, d,
// a, c. A timer due exactly at the elapsed time fires, which is why a delay of 0 needs no dt.
INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourTreeClockDueOrder,
    ::testing::Values(DueCase{"EarlierDueFirst", {{"a", 2.f}, {"b", 1.f}}, 3.f, {"b", "a"}},
                      DueCase{"TiesInInsertionOrder", {{"a", 1.f}, {"b", 0.5f}, {"c", 1.f}, {"d", 0.5f}}, 1.f,
                              {"b", "d", "a", "c"}},
                      DueCase{"DueAtElapsedFires", {{"a", 1.f}, {"b", 1.5f}}, 1.f, {"a"}},
                      DueCase{"ZeroDtFiresOnlyZeroDelay", {{"a", 0.25f}, {"b", 0.f}}, 0.f, {"b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTreeClock, ObserversRunInRegistrationOrderBeforeTimers) {
    clock.AddTimer(&kA, 0.f, Log("timer"));
    clock.AddUpdateObserver(&kB, Log("first"));
    clock.AddUpdateObserver(&kC, Log("second"));
    clock.Advance(0.f);
    clock.Advance(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "timer", "first", "second"}));
}

TEST_F(BehaviourTreeClock, TimersFireOnce) {
    clock.AddTimer(&kA, 0.5f, Log("a"));
    for (int i = 0; i < 4; ++i) clock.Advance(0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_FALSE(clock.HasTimer(&kA));
}

TEST_F(BehaviourTreeClock, CallbacksAddedDuringAnAdvanceFirstRunInTheNext) {
    clock.AddUpdateObserver(&kA, [this, first = true]() mutable {
        log.push_back("observer");
        // std::exchange returns true on the first run alone, so the extra callbacks are added once
        // and the second advance has a fixed log.
        if (!std::exchange(first, false)) return;
        clock.AddUpdateObserver(&kB, Log("added observer"));
        clock.AddTimer(&kC, 0.f, Log("timer from observer"));
    });
    clock.AddTimer(&kD, 0.f, [this] {
        log.push_back("timer");
        // A timer may reuse its own key while it fires; the new one waits for the next advance.
        // There it follows the timer added by the observer, which was inserted earlier with the
        // same due time.
        clock.AddTimer(&kD, 0.f, Log("timer from timer"));
    });
    clock.Advance(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"observer", "timer"}));
    log.clear();
    clock.Advance(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"observer", "added observer", "timer from observer", "timer from timer"}));
}

TEST_F(BehaviourTreeClock, RemovalTakesEffectAtOnce) {
    clock.AddUpdateObserver(&kA, [this] {
        log.push_back("a");
        clock.RemoveUpdateObserver(&kB);
        clock.RemoveTimer(&kC);
    });
    clock.AddUpdateObserver(&kB, Log("b"));
    clock.AddTimer(&kC, 0.f, Log("c"));
    clock.AddTimer(&kD, 0.f, [this] {
        log.push_back("d");
        clock.RemoveTimer(&kA);  // a timer key, not the observer of the same key
    });
    clock.Advance(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "d"}));
}

TEST_F(BehaviourTreeClock, TimerRemovedByAnEarlierTimerOfTheSameAdvanceDoesNotFire) {
    clock.AddTimer(&kA, 0.f, [this] {
        log.push_back("a");
        clock.RemoveTimer(&kB);
    });
    clock.AddTimer(&kB, 0.f, Log("b"));
    clock.Advance(0.f);
    // Shows that b is gone, not merely postponed past the first advance.
    clock.Advance(1.f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

TEST_F(BehaviourTreeClock, ObserverRemovingItselfWhileRunning) {
    clock.AddUpdateObserver(&kA, [this] {
        log.push_back("a");
        clock.RemoveUpdateObserver(&kA);
    });
    clock.Advance(0.f);
    clock.Advance(0.f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

// A key holds one timer, so the second call replaces both callback and due time: nothing fires at
// 1 or 2, and "second" alone fires at 3.
TEST_F(BehaviourTreeClock, ReAddingATimerReschedulesIt) {
    clock.AddTimer(&kA, 1.f, Log("first"));
    clock.AddTimer(&kA, 3.f, Log("second"));
    clock.Advance(2.f);
    EXPECT_TRUE(log.empty());
    clock.Advance(1.f);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

TEST_F(BehaviourTreeClock, ReAddingATimerMovesItBehindItsTies) {
    clock.AddTimer(&kA, 0.f, Log("a"));
    clock.AddTimer(&kB, 0.f, Log("b"));
    clock.AddTimer(&kA, 0.f, Log("a"));
    clock.Advance(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// Both timers are due in the first advance, but a runs first and replaces b with a delay of 2. The
// old b must not fire from a list gathered earlier, and the new one logs once by the third
// advance.
TEST_F(BehaviourTreeClock, TimerRescheduledDuringAnAdvanceWaitsForItsNewTime) {
    clock.AddTimer(&kA, 0.f, [this] {
        log.push_back("a");
        clock.AddTimer(&kB, 2.f, Log("b late"));
    });
    clock.AddTimer(&kB, 0.f, Log("b"));
    clock.Advance(1.f);
    clock.Advance(1.f);
    clock.Advance(1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b late"}));
}

struct SpreadCase {
    uint64_t seed;
    float delay;
    float spread;
};

class BehaviourTreeClockSpread : public BehaviourTreeClock, public ::testing::WithParamInterface<SpreadCase> {};

// The expected time repeats the formula with the same draw: delay 2 and spread 0.025 give a time
// between 1.95 and 2.05. The timer must be silent 0.001 before it and have fired 0.001 after.
TEST_P(BehaviourTreeClockSpread, DueAtDelayTimesOnePlusASeededDraw) {
    const SpreadCase& c = GetParam();
    engine::Random::InitState(c.seed);
    const double due = c.delay * (1.0 + engine::Random::Range(-c.spread, c.spread));
    // Seeding again rewinds the generator, so AddTimer gets the number just drawn above. A further
    // draw in between would shift the expected time.
    engine::Random::InitState(c.seed);
    clock.AddTimer(&kA, c.delay, c.spread, Log("a"));
    clock.Advance(static_cast<float>(due - 1e-3));
    EXPECT_TRUE(log.empty());
    clock.Advance(2e-3f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeClockSpread,
                         ::testing::Values(SpreadCase{1, 2.f, 0.025f}, SpreadCase{2, 1.2f, 0.05f},
                                           SpreadCase{3, 1.2f, 0.05f}, SpreadCase{4, 10.f, 0.5f}));

TEST_F(BehaviourTreeClock, AdvanceFromInsideAnAdvanceIsRefused) {
    clock.AddUpdateObserver(&kA, [this] {
        log.push_back("a");
        clock.Advance(5.f);
    });
    clock.Advance(1.f);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // The nested call adds nothing: the elapsed time is 1, not 6.
    EXPECT_DOUBLE_EQ(clock.ElapsedTime(), 1.0);
}

} // namespace
