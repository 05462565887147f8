/*
 * Checks when values stored on a blackboard reach its observers, using a child board that reads
 * through to a parent, both on one private clock. A test calls Set, which stores at once, then
 * Clock::Advance, which delivers what was queued; Observe records the deliveries in `calls` for
 * the assertions to read. SetUp enables both boards first, because a disabled board stores values
 * but queues no notification. The final test works on the named shared boards and the shared clock
 * instead.
 */
#include "platform/behaviour_tree/Blackboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::bt::Blackboard;
using platform::bt::Clock;
using platform::bt::ObjectRef;
using platform::bt::Value;

namespace {

class BehaviourTreeBlackboard : public ::testing::Test {
protected:
    // Declared before the boards because their initialisers use it; reverse destruction order also
    // makes it outlive the fixture's own references to them.
    Clock clock;
    std::shared_ptr<Blackboard> parent = Blackboard::Create(clock);
    std::shared_ptr<Blackboard> board = Blackboard::Create(clock, parent);
    // (blackboard, key, value at delivery) per observer call
    std::vector<std::tuple<std::string, std::string, std::optional<Value>>> calls;

    void SetUp() override {
        parent->Enable();
        board->Enable();
    }

    // Records calls under `label`, so one list shows the order across boards. The value is copied
    // at delivery, which keeps later Sets from altering the record, and a null pointer becomes
    // nullopt.
    void Observe(Blackboard& bb, const std::string& label, const std::string& key) {
        bb.AddObserver(key, [this, label](const std::string& k, const Value* v) {
            calls.emplace_back(label, k, v ? std::optional<Value>(*v) : std::nullopt);
        });
    }
};

TEST_F(BehaviourTreeBlackboard, SetStoresAtOnceAndNotifiesOnTheNextAdvance) {
    Observe(*board, "board", "k");
    board->Set("k", 3);
    EXPECT_EQ(board->Get<int>("k"), 3);
    EXPECT_TRUE(calls.empty());
    clock.Advance(0.f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<2>(calls[0]), Value(3));
    // A second advance with nothing newly set must stay silent: one Set gives one delivery.
    clock.Advance(0.f);
    EXPECT_EQ(calls.size(), 1u);
}

struct ChangeCase {
    const char* name;
    Value first;
    Value second;
    bool notifiesSecond;
};

// One static object, so both ObjectRef values in the SameObject case hold the same address and
// compare equal. It is built on first use, while the test parameters are created.
engine::GameObject& Thing() {
    static engine::GameObject object("thing");
    return object;
}

class BehaviourTreeBlackboardChange : public BehaviourTreeBlackboard, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(BehaviourTreeBlackboardChange, OnlyANewKeyOrAChangedValueNotifies) {
    const ChangeCase& c = GetParam();
    Observe(*board, "board", "k");
    board->Set("k", c.first);
    clock.Advance(0.f);
    ASSERT_EQ(calls.size(), 1u) << "a new key notifies";
    board->Set("k", c.second);
    clock.Advance(0.f);
    EXPECT_EQ(calls.size(), c.notifiesSecond ? 2u : 1u);
    EXPECT_EQ(*board->Find("k"), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourTreeBlackboardChange,
    ::testing::Values(ChangeCase{"SameBool", true, true, false}, ChangeCase{"OtherBool", true, false, true},
                      ChangeCase{"SameInt", 4, 4, false}, ChangeCase{"OtherInt", 4, 5, true},
                      ChangeCase{"SameFloat", 1.5f, 1.5f, false}, ChangeCase{"IntToEqualFloat", 1, 1.f, true},
                      ChangeCase{"SameVector", glm::vec3(1, 2, 3), glm::vec3(1, 2, 3), false},
                      ChangeCase{"OtherVector", glm::vec3(1, 2, 3), glm::vec3(1, 2, 4), true},
                      ChangeCase{"SameObject", ObjectRef(&Thing()), ObjectRef(&Thing()), false},
                      ChangeCase{"NullToObject", ObjectRef(), ObjectRef(&Thing()), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The key goes from false to true and back before one advance. A delivery still happens, although
// the value equals the last one delivered, and it shows false, not the true that was current in
// between. The number of calls is left open.
TEST_F(BehaviourTreeBlackboard, ObserversReadTheValueCurrentAtDelivery) {
    Observe(*board, "board", "k");
    board->Set("k", false);
    clock.Advance(0.f);
    calls.clear();
    board->Set("k", true);
    board->Set("k", false);
    clock.Advance(0.f);
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) EXPECT_EQ(std::get<2>(call), Value(false));
}

TEST_F(BehaviourTreeBlackboard, GetFallsBackToTheParent) {
    parent->Set("shared", 7);
    parent->Set("both", 1);
    board->Set("both", 2);
    EXPECT_EQ(board->Get<int>("shared"), 7);
    EXPECT_EQ(board->Get<int>("both"), 2);
    EXPECT_EQ(parent->Get<int>("both"), 1);
    EXPECT_TRUE(board->IsSet("shared"));
    EXPECT_FALSE(board->IsSet("missing"));
    board->Set("mine-only", true);
    EXPECT_FALSE(parent->IsSet("mine-only"));
}

// A read of the wrong type does not convert: 2.5f read as int gives 0, not 2.
TEST_F(BehaviourTreeBlackboard, GetOfAnotherTypeOrAMissingKeyGivesTheDefault) {
    board->Set("k", 2.5f);
    EXPECT_EQ(board->Get<int>("k"), 0);
    EXPECT_FALSE(board->Get<bool>("k"));
    EXPECT_FLOAT_EQ(board->Get<float>("k"), 2.5f);
    EXPECT_EQ(board->Get<glm::vec3>("missing"), glm::vec3(0));
    EXPECT_FALSE(board->Get<ObjectRef>("missing"));
}

struct ChildCase {
    const char* name;
    bool childEnabled;
    bool childHoldsKey;
    bool childNotified;
};

class BehaviourTreeBlackboardChild : public BehaviourTreeBlackboard, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(BehaviourTreeBlackboardChild, ParentDeliveryReachesEnabledChildrenWithoutTheirOwnValue) {
    const ChildCase& c = GetParam();
    if (c.childHoldsKey) board->Set("k", 1);
    if (!c.childEnabled) board->Disable();
    // Delivers whatever the setup queued before the observers exist, so `calls` holds just the
    // effects of the parent's Set below.
    clock.Advance(0.f);
    Observe(*parent, "parent", "k");
    Observe(*board, "child", "k");
    parent->Set("k", 9);
    clock.Advance(0.f);
    std::vector<std::string> labels;
    for (const auto& call : calls) labels.push_back(std::get<0>(call));
    // The parent's own observers come before the child's, so the order of the labels matters here.
    std::vector<std::string> expected{"parent"};
    if (c.childNotified) expected.push_back("child");
    EXPECT_EQ(labels, expected);
    if (c.childNotified) {
        EXPECT_EQ(std::get<2>(calls.back()), Value(9)) << "the child reads through to the parent";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeBlackboardChild,
                         ::testing::Values(ChildCase{"Enabled", true, false, true},
                                           ChildCase{"HoldsTheKey", true, true, false},
                                           ChildCase{"Disabled", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTreeBlackboard, DisableDropsPendingNotificationsAndKeepsReads) {
    Observe(*board, "board", "k");
    board->Set("k", true);
    board->Disable();
    clock.Advance(0.f);
    EXPECT_TRUE(calls.empty());
    // The dropped notification must not leave a timer behind on the clock.
    EXPECT_EQ(clock.NumTimers(), 0u);
    EXPECT_TRUE(board->Get<bool>("k"));
    parent->Set("p", 5);
    EXPECT_EQ(board->Get<int>("p"), 5) << "still reads through to the parent";
}

// The value 1 is queued and then dropped by Disable, 2 is stored without being queued, and Enable
// replays neither. Just the later 3 is delivered, giving one call.
TEST_F(BehaviourTreeBlackboard, ReEnablingDoesNotBringBackDroppedNotifications) {
    Observe(*board, "board", "k");
    board->Set("k", 1);
    board->Disable();
    board->Set("k", 2);  // disabled: stored, queues nothing
    board->Enable();
    clock.Advance(0.f);
    EXPECT_TRUE(calls.empty());
    board->Set("k", 3);
    clock.Advance(0.f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<2>(calls[0]), Value(3));
}

// Being enabled when the delivery begins is not enough: the sibling's observer disables `board`
// midway, and it must then be skipped. The order is essential, since a board reached before its
// sibling would already have been notified.
TEST_F(BehaviourTreeBlackboard, ChildDisabledBySiblingDuringADeliveryIsNotNotified) {
    auto sibling = Blackboard::Create(clock, parent);
    sibling->Enable();
    board->Disable();
    board->Enable();  // now delivered to after its sibling
    sibling->AddObserver("k", [this](const std::string&, const Value*) { board->Disable(); });
    Observe(*board, "child", "k");
    parent->Set("k", 1);
    clock.Advance(0.f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BehaviourTreeBlackboard, SetFromAnObserverIsDeliveredOnTheFollowingAdvance) {
    board->AddObserver("a", [this](const std::string&, const Value*) { board->Set("b", true); });
    Observe(*board, "board", "b");
    board->Set("a", 1);
    clock.Advance(0.f);
    EXPECT_TRUE(calls.empty());
    clock.Advance(0.f);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(BehaviourTreeBlackboard, DeliveryCallsASnapshotOfTheObserversWithRemovalsAtOnce) {
    // Declared ahead of the first observer so its lambda can capture it by reference; the real id
    // is assigned below, before the advance runs the lambda.
    Blackboard::ObserverId second = 0;
    board->AddObserver("k", [&](const std::string&, const Value*) {
        calls.emplace_back("first", "k", std::nullopt);
        board->RemoveObserver("k", second);
        Observe(*board, "added", "k");
    });
    second = board->AddObserver("k", [&](const std::string&, const Value*) { calls.emplace_back("second", "k", std::nullopt); });
    board->Set("k", 1);
    // Removing `second` takes effect within this delivery, while the observer labelled "added" is
    // not part of the snapshot and stays silent, leaving one call.
    clock.Advance(0.f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), "first");
}

TEST_F(BehaviourTreeBlackboard, RemovedObserverIsNotCalled) {
    auto id = board->AddObserver("k", [&](const std::string&, const Value*) { calls.emplace_back("x", "k", std::nullopt); });
    board->Set("k", 1);
    board->RemoveObserver("k", id);
    clock.Advance(0.f);
    EXPECT_TRUE(calls.empty());
}

// Shared boards are looked up by name and outlive this test's pointers, so disabling one neither
// drops it nor causes a new one to be made. The names are specific to this test to keep it apart
// from other users.
TEST(BehaviourTreeSharedBlackboard, SameInstancePerNameEvenAfterDisable) {
    auto first = Blackboard::Shared("bt-test-shared");
    EXPECT_TRUE(first->IsEnabled());
    EXPECT_EQ(&first->clock(), &Clock::Shared());
    first->Disable();
    EXPECT_EQ(Blackboard::Shared("bt-test-shared"), first);
    EXPECT_NE(Blackboard::Shared("bt-test-other"), first);
}

} // namespace
