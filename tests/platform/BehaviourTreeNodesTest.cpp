/*
 * Builds small behaviour trees on a private clock and blackboard and checks which nodes run, in
 * what order, and how they end. Run hands a tree to a Root and starts it; after that a test moves
 * it on with clock.Advance, blackboard changes or Stop, and reads `log`, recorded start times and
 * node states. A child that ends is restarted by the root on the next advance, so tests that must
 * see a node's final state place a holding node after it. Within an advance, running actions step
 * before blackboard changes are delivered, which explains the extra step in many logs before a
 * cancel.
 */
#include "platform/behaviour_tree/BehaviourTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Random.h"

using namespace platform::bt;
using State = Node::State;
using Log = std::vector<std::string>;

namespace {

// Keeps a pointer to a node that the tree will own.
template <class Seen, class T>
std::unique_ptr<T> Keep(Seen*& out, std::unique_ptr<T> node) {
    // Taken before ownership moves on. `Seen` may be a base of `T`, so a test can keep a plain
    // Node pointer or a concrete one such as Cooldown. The pointer is valid as long as the tree
    // owns the node.
    out = node.get();
    return node;
}

// A small tree on a private clock; actions write what happens to `log`.
class BehaviourTree : public ::testing::Test {
protected:
    Clock clock;
    std::shared_ptr<Blackboard> bb = Blackboard::Create(clock);
    // Declared after the clock and the blackboard, so the tree is destroyed before the fixture
    // releases either.
    std::unique_ptr<Root> root;
    Log log;

    void Run(NodePtr child) {
        // The tree is stored in `root` before Start, because actions and services can run inside
        // Start and some tests call root->Stop() from there. A test that wants another blackboard
        // must replace `bb` before calling Run.
        root = std::make_unique<Root>(bb, std::move(child));
        root->Start();
    }

    // Single-step: logs its name.
    NodePtr Do(const std::string& name, std::function<void()> also = {}) {
        return std::make_unique<Action>([this, name, also] {
            log.push_back(name);
            // `also` is empty by default, and calling an empty std::function throws.
            if (also) also();
        });
    }
    // Multi-step: logs each call ("name" or "name cancel") and answers from `answers`,
    // the last answer repeating.
    NodePtr Steps(const std::string& name, std::vector<Result> answers) {
        // The count sits behind a shared pointer so that copies of the callable advance the same
        // one. It is not reset when the node restarts: a restarted node carries on from where it
        // was.
        auto calls = std::make_shared<std::size_t>(0);
        return std::make_unique<Action>([this, name, answers, calls](bool cancel) {
            log.push_back(cancel ? name + " cancel" : name);
            if (cancel) return Result::Failure;
            // With answers {Running, Success}, calls 1, 2 and 3 use indices 0, 1 and 1. A cancel
            // returns earlier and consumes no answer. `answers` must hold at least one result,
            // since size() - 1 would wrap around for an empty list.
            return answers[std::min((*calls)++, answers.size() - 1)];
        });
    }
    NodePtr Answer(const std::string& name, Result r) { return Steps(name, {r}); }
    NodePtr Running(const std::string& name) { return Steps(name, {Result::Running}); }

    // Notes the clock time when it starts, then answers r (Running repeats).
    NodePtr StampedAnswer(std::vector<double>& starts, Result r) {
        // `starts` is held by reference and must live as long as the clock is advanced. The first
        // action succeeds at once, so the second answers at the same clock time, and a Running
        // result does not add further stamps.
        return std::make_unique<Sequence>(std::make_unique<Action>([this, &starts] { starts.push_back(clock.ElapsedTime()); }),
                                          std::make_unique<Action>([r](bool) { return r; }));
    }

    template <class... C>
    static NodePtr Sel(C&&... c) { return std::make_unique<Selector>(std::forward<C>(c)...); }
    template <class... C>
    static NodePtr Seq(C&&... c) { return std::make_unique<Sequence>(std::forward<C>(c)...); }
    static NodePtr If(const std::string& key, Operator op, Value v, NodePtr child) {
        return std::make_unique<BlackboardCondition>(key, op, v, std::move(child));
    }
    // Stays active until stopped, which keeps the root's child from ending and so from being
    // restarted.
    static NodePtr Hold() { return std::make_unique<WaitUntilStopped>(); }
};

// ---- Selector and sequence

struct CompositeCase {
    const char* name;
    bool selector;
    std::vector<Result> children;
    Log started;
    State end;
};

class BehaviourTreeComposite : public BehaviourTree, public ::testing::WithParamInterface<CompositeCase> {};

// No advance takes place, so the state read after Run proves that a composite whose children
// answer at once also ends within Start. The cases have either no children or exactly three, as
// the indexing below requires.
TEST_P(BehaviourTreeComposite, RunsChildrenInOrderAndEndsInsideStart) {
    const CompositeCase& c = GetParam();
    std::unique_ptr<Composite> composite;
    if (c.children.empty()) {
        if (c.selector) composite = std::make_unique<Selector>();
        else composite = std::make_unique<Sequence>();
    } else {
        NodePtr a = Answer("a", c.children[0]), b = Answer("b", c.children[1]), d = Answer("c", c.children[2]);
        if (c.selector) composite = std::make_unique<Selector>(std::move(a), std::move(b), std::move(d));
        else composite = std::make_unique<Sequence>(std::move(a), std::move(b), std::move(d));
    }
    Composite* node = composite.get();
    Run(std::move(composite));
    EXPECT_EQ(log, c.started);
    EXPECT_EQ(node->state(), c.end);
}

constexpr Result S = Result::Success, F = Result::Failure;
INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourTreeComposite,
    ::testing::Values(CompositeCase{"SelectorStopsAtFirstSuccess", true, {F, S, F}, {"a", "b"}, State::Succeeded},
                      CompositeCase{"SelectorFirstSucceeds", true, {S, F, F}, {"a"}, State::Succeeded},
                      CompositeCase{"SelectorAllFail", true, {F, F, F}, {"a", "b", "c"}, State::Failed},
                      CompositeCase{"EmptySelectorFails", true, {}, {}, State::Failed},
                      CompositeCase{"SequenceStopsAtFirstFailure", false, {S, F, S}, {"a", "b"}, State::Failed},
                      CompositeCase{"SequenceFirstFails", false, {F, S, S}, {"a"}, State::Failed},
                      CompositeCase{"SequenceAllSucceed", false, {S, S, S}, {"a", "b", "c"}, State::Succeeded},
                      CompositeCase{"EmptySequenceSucceeds", false, {}, {}, State::Succeeded}),
    [](const auto& info) { return std::string(info.param.name); });

// On the advance, a gives its second answer, Success, and b starts within that same advance. The
// sequence can still be seen as Succeeded because the root waits for the next advance to restart
// it.
TEST_F(BehaviourTree, CompositeWaitsForARunningChild) {
    Node* seq = nullptr;
    Run(Keep(seq, std::make_unique<Sequence>(Steps("a", {Result::Running, Result::Success}), Do("b"))));
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(seq->state(), State::Active);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"a", "a", "b"}));
    EXPECT_EQ(seq->state(), State::Succeeded);
}

// ---- Root

TEST_F(BehaviourTree, RootEnablesItsBlackboard) {
    EXPECT_FALSE(bb->IsEnabled());
    Run(Do("a"));
    EXPECT_TRUE(bb->IsEnabled());
}

TEST_F(BehaviourTree, RootRestartsAChildThatEndedOnTheNextAdvance) {
    Run(Do("a"));
    EXPECT_EQ(log, Log{"a"});
    // The root stays active although its child has ended, since it is waiting to restart it.
    EXPECT_TRUE(root->IsActive());
    clock.Advance(0.f);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"a", "a", "a"}));
}

TEST_F(BehaviourTree, RootRestartAfterAnEndDuringAnAdvanceWaitsForTheNextAdvance) {
    Node* seq = nullptr;
    Run(Keep(seq, std::make_unique<Sequence>(std::make_unique<Wait>(1.f), Do("a"))));
    clock.Advance(1.f);
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(seq->state(), State::Succeeded) << "not restarted within the advance it ended in";
    // No time needs to pass for the restart: an advance of 0 is enough, and the sequence is then
    // active again, waiting in its first child.
    clock.Advance(0.f);
    EXPECT_EQ(seq->state(), State::Active);
}

// The child ended inside Start, so a restart is pending when Stop is called. If it survived, the
// advance would log a second "a" and a timer would remain.
TEST_F(BehaviourTree, RootStopCancelsThePendingRestart) {
    Run(Do("a"));
    root->Stop();
    clock.Advance(1.f);
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(root->state(), State::Failed);
    EXPECT_EQ(clock.NumTimers(), 0u);
}

TEST_F(BehaviourTree, RootStopStopsTheRunningChild) {
    Run(Running("r"));
    root->Stop();
    clock.Advance(1.f);
    // Stop cancels the action once, and the later advance neither steps nor restarts it.
    EXPECT_EQ(log, (Log{"r", "r cancel"}));
    EXPECT_EQ(root->state(), State::Failed);
}

// ---- Stop

TEST_F(BehaviourTree, StopStopsTheActiveChildFirstAndFails) {
    Node* inner = nullptr;
    // The outer selector makes the reported failure visible: it moves on to "next" when the inner
    // sequence fails, while "never" must not start.
    Run(Sel(Keep(inner, std::make_unique<Sequence>(Running("r"), Do("never"))), Do("next")));
    inner->Stop();
    // The stopped child is cancelled before the sequence reports its failure upwards.
    EXPECT_EQ(log, (Log{"r", "r cancel", "next"}));
    EXPECT_EQ(inner->state(), State::Failed);
}

// One node has already ended and the other has not been reached, so neither Stop may change a
// state, report a result or disturb the running action. The last advance shows that the action
// still steps.
TEST_F(BehaviourTree, StopOfANodeThatIsNotActiveDoesNothing) {
    Node* ended = nullptr;
    Node* notStarted = nullptr;
    Run(Seq(Keep(ended, std::make_unique<Action>([] {})), Sel(Running("r"), Keep(notStarted, std::make_unique<Action>([] {})))));
    ended->Stop();
    notStarted->Stop();
    EXPECT_EQ(ended->state(), State::Succeeded);
    EXPECT_EQ(notStarted->state(), State::Inactive);
    EXPECT_EQ(log, Log{"r"});
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"r", "r"}));
}

// Being stopped differs from having a child fail: a failing child would make the selector try
// "next", but here it ends as Failed. The outer sequence then fails too, so "after" does not run.
TEST_F(BehaviourTree, StoppedSelectorStartsNoFurtherChild) {
    Node* sel = nullptr;
    Run(Seq(Keep(sel, std::make_unique<Selector>(Running("r"), Do("next"))), Do("after")));
    sel->Stop();
    EXPECT_EQ(log, (Log{"r", "r cancel"}));
    EXPECT_EQ(sel->state(), State::Failed);
}

TEST_F(BehaviourTree, StopOfASucceedingChildStillFails) {
    // The multi-step action answers Success to its cancel; a stopped node fails anyway.
    Node* act = nullptr;
    Run(Sel(Keep(act, std::make_unique<Action>([this](bool cancel) {
                log.push_back(cancel ? "cancel" : "step");
                return cancel ? Result::Success : Result::Running;
            })),
            Do("next")));
    act->Stop();
    EXPECT_EQ(act->state(), State::Failed);
    // "next" confirms that the selector above was told of a failure, not of the Success returned
    // from the cancel.
    EXPECT_EQ(log, (Log{"step", "cancel", "next"}));
}

// ---- Service

TEST_F(BehaviourTree, ServiceRunsAtStartThenOnEveryAdvanceBeforeItsChild) {
    // The service is called ahead of its child both inside Start and on later advances, so a child
    // can rely on what the service has just updated.
    Run(std::make_unique<Service>([this] { log.push_back("service"); }, Running("r")));
    EXPECT_EQ(log, (Log{"service", "r"}));
    clock.Advance(0.f);
    clock.Advance(0.1f);
    EXPECT_EQ(log, (Log{"service", "r", "service", "r", "service", "r"}));
}

struct ServiceCase {
    const char* name;
    Result childResult;
    State end;
};

class BehaviourTreeService : public BehaviourTree, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(BehaviourTreeService, StopsCallingWhenTheChildEndsAndPassesTheResultOn) {
    Node* service = nullptr;
    // Either result ends in a holding node: a failure moves the selector to the inner one, a
    // success moves the sequence to the outer one. Without them the root would restart the service
    // and the log would not stay empty.
    Run(Seq(Sel(Keep(service, std::make_unique<Service>([this] { log.push_back("service"); },
                                                          Steps("child", {Result::Running, GetParam().childResult}))),
                Hold()),
            Hold()));
    // The child answers Running during Start and gives its final result here, ending the service
    // with it.
    clock.Advance(0.f);
    EXPECT_EQ(service->state(), GetParam().end);
    log.clear();
    clock.Advance(0.f);
    clock.Advance(1.f);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeService,
                         ::testing::Values(ServiceCase{"ChildSucceeds", Result::Success, State::Succeeded},
                                           ServiceCase{"ChildFails", Result::Failure, State::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTree, StoppedServiceStopsCalling) {
    Node* service = nullptr;
    // The holding node takes over when the service fails, so a restart cannot be mistaken for a
    // service that kept calling.
    Run(Sel(Keep(service, std::make_unique<Service>([this] { log.push_back("service"); }, Running("r"))), Hold()));
    service->Stop();
    log.clear();
    clock.Advance(0.f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(service->state(), State::Failed);
}

// ---- Blackboard condition

struct ConditionCase {
    const char* name;
    Operator op;
    std::optional<Value> stored;  // on the tree's blackboard
    std::optional<Value> inParent;
    Value compared;
    bool holds;
};

class BehaviourTreeCondition : public BehaviourTree, public ::testing::WithParamInterface<ConditionCase> {};

// Just one branch logs, "child" when the condition holds and "else" when it does not. A condition
// that holds takes its child's result, here Success. The values are set before Run and no advance
// follows, so the check reads stored values directly and needs no delivery.
TEST_P(BehaviourTreeCondition, EvaluatedAtStartAgainstTheCurrentValue) {
    const ConditionCase& c = GetParam();
    auto parent = Blackboard::Create(clock);
    // Replaces the fixture's board with one that has a parent. This must come before Run, which
    // passes `bb` to the root.
    bb = Blackboard::Create(clock, parent);
    if (c.stored) bb->Set("k", *c.stored);
    if (c.inParent) parent->Set("k", *c.inParent);
    Node* condition = nullptr;
    Run(Sel(Keep(condition, std::make_unique<BlackboardCondition>("k", c.op, c.compared, Do("child"))), Do("else")));
    EXPECT_EQ(log, Log{c.holds ? "child" : "else"});
    EXPECT_EQ(condition->state(), c.holds ? State::Succeeded : State::Failed);
}

// A missing key fails IsEqual but satisfies IsNotEqual, and a stored false still counts as set. In
// EqualOwnShadowsParent the board's own 2 is compared with 3 and fails, although its parent holds
// 3. The int 1 does not equal true, because the types differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourTreeCondition,
    ::testing::Values(
        ConditionCase{"EqualHolds", Operator::IsEqual, true, {}, true, true},
        ConditionCase{"EqualOtherValue", Operator::IsEqual, false, {}, true, false},
        ConditionCase{"EqualOtherType", Operator::IsEqual, 1, {}, true, false},
        ConditionCase{"EqualMissingFails", Operator::IsEqual, {}, {}, true, false},
        ConditionCase{"EqualFromParent", Operator::IsEqual, {}, glm::vec3(1, 0, 0), glm::vec3(1, 0, 0), true},
        ConditionCase{"EqualOwnShadowsParent", Operator::IsEqual, 2, 3, 3, false},
        ConditionCase{"NotEqualHolds", Operator::IsNotEqual, false, {}, true, true},
        ConditionCase{"NotEqualSameValue", Operator::IsNotEqual, 1.5f, {}, 1.5f, false},
        ConditionCase{"NotEqualMissingHolds", Operator::IsNotEqual, {}, {}, true, true},
        ConditionCase{"IsSetHolds", Operator::IsSet, false, {}, {}, true},
        ConditionCase{"IsSetFromParent", Operator::IsSet, {}, 0, {}, true},
        ConditionCase{"IsSetMissing", Operator::IsSet, {}, {}, {}, false},
        ConditionCase{"IsNotSetMissing", Operator::IsNotSet, {}, {}, {}, true},
        ConditionCase{"IsNotSetButSet", Operator::IsNotSet, true, {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTree, ConditionFailingAtStartDoesNotStartItsChild) {
    bb->Set("go", false);
    Node* cond = nullptr;
    Run(Sel(Keep(cond, If("go", Operator::IsEqual, true, Running("r"))), Hold()));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cond->state(), State::Failed);
}

struct AbortCase {
    const char* name;
    bool inSelector;  // else in a sequence
    Log afterAbort;
};

class BehaviourTreeConditionAbort : public BehaviourTree, public ::testing::WithParamInterface<AbortCase> {};

// The action steps once more on the advance before the change is delivered, so a log cleared
// beforehand begins with "r", followed by the cancel. What comes next depends on the parent: a
// selector tries "next" and succeeds, a sequence fails without starting it.
TEST_P(BehaviourTreeConditionAbort, DeliveredChangeStopsOwnChildAndFails) {
    bb->Set("go", true);
    Node* cond = nullptr;
    NodePtr guarded = Keep(cond, If("go", Operator::IsEqual, true, Running("r")));
    Node* parent = nullptr;
    // The wrapper matches the expected result: a sequence holds after the selector succeeds, and a
    // selector holds after the sequence fails. In both cases no restart disturbs the states
    // checked below.
    if (GetParam().inSelector) Run(Seq(Keep(parent, std::make_unique<Selector>(std::move(guarded), Do("next"))), Hold()));
    else Run(Sel(Keep(parent, std::make_unique<Sequence>(std::move(guarded), Do("next"))), Hold()));
    bb->Set("go", false);
    EXPECT_EQ(log, Log{"r"}) << "nothing happens before the delivery";
    log.clear();
    clock.Advance(0.f);
    EXPECT_EQ(log, GetParam().afterAbort);
    EXPECT_EQ(cond->state(), State::Failed);
    EXPECT_EQ(parent->state(), GetParam().inSelector ? State::Succeeded : State::Failed);
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeConditionAbort,
                         ::testing::Values(AbortCase{"SelectorTriesItsNextChild", true, {"r", "r cancel", "next"}},
                                           AbortCase{"SequenceFails", false, {"r", "r cancel"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The condition is judged by the value current at delivery, which is true again, so the brief
// false in between goes unnoticed. The action simply takes its next step.
TEST_F(BehaviourTree, ConditionSetAndResetWithinOneAdvanceAbortsNothing) {
    bb->Set("go", true);
    Node* cond = nullptr;
    Run(Keep(cond, If("go", Operator::IsEqual, true, Running("r"))));
    bb->Set("go", false);
    bb->Set("go", true);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"r", "r"}));
    EXPECT_EQ(cond->state(), State::Active);
}

// The value changes from 1 to 2 and is delivered, but both differ from 3, so the condition still
// holds and its child keeps running without being cancelled or restarted.
TEST_F(BehaviourTree, ConditionIgnoresAChangeThatKeepsItTrue) {
    bb->Set("n", 1);
    Node* cond = nullptr;
    Run(Keep(cond, If("n", Operator::IsNotEqual, 3, Running("r"))));
    bb->Set("n", 2);
    clock.Advance(0.f);
    EXPECT_EQ(cond->state(), State::Active);
    EXPECT_EQ(log, (Log{"r", "r"}));
}

// When a turns false, the high branch takes one more step, is cancelled, and the selector moves on
// to low. Setting a to true again does not pull the tree back: low steps on both later advances
// and high is not tried while low stays active.
TEST_F(BehaviourTree, ConditionNeitherRestartsNorInterruptsOtherBranchesWhenTrueAgain) {
    bb->Set("a", true);
    bb->Set("b", true);
    Node* low = nullptr;
    Run(Sel(If("a", Operator::IsEqual, true, Running("high")),
            Keep(low, If("b", Operator::IsEqual, true, Running("low")))));
    bb->Set("a", false);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"high", "high", "high cancel", "low"}));
    log.clear();
    bb->Set("a", true);
    clock.Advance(0.f);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"low", "low"}));
    EXPECT_EQ(low->state(), State::Active);
}

TEST_F(BehaviourTree, ConditionHearsChangesOfItsBlackboardsParent) {
    auto parent = Blackboard::Create(clock);
    // The parent has to be enabled for its changes to be queued. The root enables the board it is
    // given, which here is the child.
    parent->Enable();
    parent->Set("go", true);
    bb = Blackboard::Create(clock, parent);
    Run(Sel(If("go", Operator::IsEqual, true, Running("r")), Hold()));
    parent->Set("go", false);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"r", "r", "r cancel"}));
}

// ---- Cooldown

struct CooldownCase {
    const char* name;
    Result childResult;
};

class BehaviourTreeCooldown : public BehaviourTree, public ::testing::WithParamInterface<CooldownCase> {};

// The root restarts the cooldown after it ends, but the cooldown holds until its period has
// passed. Ten advances of 0.25 reach 2.5, so the child starts at 0, 1 and 2. A step of 0.25 is
// exact in binary, which allows the times to be compared with plain equality.
TEST_P(BehaviourTreeCooldown, StartsAtMostOncePerPeriodWhateverTheResult) {
    std::vector<double> starts;
    Run(std::make_unique<Cooldown>(1.f, StampedAnswer(starts, GetParam().childResult)));
    for (int i = 0; i < 10; ++i) clock.Advance(0.25f);
    EXPECT_EQ(starts, (std::vector<double>{0.0, 1.0, 2.0}));
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeCooldown,
                         ::testing::Values(CooldownCase{"ChildSucceeds", Result::Success},
                                           CooldownCase{"ChildFails", Result::Failure}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 0.5 the restarted cooldown is active while its child keeps the Succeeded state of its first
// run. At 1.0 the timer fires and the waiting cooldown starts the child at once, without another
// restart.
TEST_F(BehaviourTree, CooldownHoldsWithoutARunningChildUntilTheTimerFires) {
    std::vector<double> starts;
    Node* cooldown = nullptr;
    Node* child = nullptr;
    Run(Keep(cooldown, std::make_unique<Cooldown>(1.f, Keep(child, StampedAnswer(starts, Result::Success)))));
    clock.Advance(0.5f);  // the root restarts it early
    EXPECT_EQ(cooldown->state(), State::Active);
    EXPECT_EQ(child->state(), State::Succeeded) << "no child runs while holding";
    clock.Advance(0.5f);
    EXPECT_EQ(starts, (std::vector<double>{0.0, 1.0}));
}

// The period runs from the child's start at 0, not from the abort at 0.5 or the restart at 0.75.
// The restarted cooldown therefore waits for the original timer and starts its child at 1.0.
TEST_F(BehaviourTree, CooldownStopDoesNotCancelTheTimer) {
    std::vector<double> starts;
    bb->Set("go", true);
    Run(Sel(If("go", Operator::IsEqual, true, std::make_unique<Cooldown>(1.f, StampedAnswer(starts, Result::Running))),
            Do("idle")));
    clock.Advance(0.25f);
    bb->Set("go", false);
    clock.Advance(0.25f);  // aborted at 0.5
    bb->Set("go", true);
    clock.Advance(0.25f);  // restarted at 0.75: holds
    EXPECT_EQ(starts, std::vector<double>{0.0});
    clock.Advance(0.25f);
    EXPECT_EQ(starts, (std::vector<double>{0.0, 1.0}));
}

// With go false, the restarts run "idle" and the cooldown is not entered, yet its timer still
// fires during the advance from 0.5 to 1.5. When go is true again, the restart at 1.75 finds it
// ready and starts the child without holding.
TEST_F(BehaviourTree, CooldownIsReadyAgainOncePassedWhileInactive) {
    std::vector<double> starts;
    bb->Set("go", true);
    Cooldown* cooldown = nullptr;
    Run(Sel(If("go", Operator::IsEqual, true, Keep(cooldown, std::make_unique<Cooldown>(1.f, StampedAnswer(starts, Result::Success)))),
            Do("idle")));
    EXPECT_FALSE(cooldown->IsReady());
    bb->Set("go", false);
    clock.Advance(0.5f);
    clock.Advance(1.f);
    EXPECT_TRUE(cooldown->IsReady());
    bb->Set("go", true);
    clock.Advance(0.25f);
    EXPECT_EQ(starts, (std::vector<double>{0.0, 1.75}));
}

// ---- Wait and wait-until-stopped

TEST_F(BehaviourTree, WaitSucceedsAfterItsTimeAndFreezesWithTime) {
    Node* wait = nullptr;
    Run(Seq(Keep(wait, std::make_unique<Wait>(1.f)), Do("done"), Hold()));
    // Advances of 0 model paused time: however many there are, the wait gets no closer to its end.
    // The steps of 0.75 and 0.25 then add up to exactly 1.
    for (int i = 0; i < 5; ++i) clock.Advance(0.f);
    clock.Advance(0.75f);
    EXPECT_TRUE(log.empty());
    clock.Advance(0.25f);
    EXPECT_EQ(log, Log{"done"});
    EXPECT_EQ(wait->state(), State::Succeeded);
}

TEST_F(BehaviourTree, StoppedWaitFailsAndNeverFires) {
    Node* wait = nullptr;
    Run(Seq(Sel(Keep(wait, std::make_unique<Wait>(1.f)), Do("next")), Hold()));
    wait->Stop();
    // Zero is a fair check here because the tree now rests in the holding node, so no restart
    // timer from the root is pending either.
    EXPECT_EQ(clock.NumTimers(), 0u);
    clock.Advance(2.f);
    EXPECT_EQ(wait->state(), State::Failed);
    EXPECT_EQ(log, Log{"next"});
}

struct SpreadCase {
    const char* name;
    uint64_t seed;
    float seconds;
    float spread;
    bool cooldown;  // else a wait
};

class BehaviourTreeSpread : public BehaviourTree, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(BehaviourTreeSpread, TimeIsDrawnFromTheSeededGenerator) {
    const SpreadCase& c = GetParam();
    engine::Random::InitState(c.seed);
    const double due = c.seconds * (1.0 + engine::Random::Range(-c.spread, c.spread));
    engine::Random::InitState(c.seed);
    std::vector<double> starts;
    if (c.cooldown) Run(std::make_unique<Cooldown>(c.seconds, c.spread, StampedAnswer(starts, Result::Success)));
    else Run(Seq(std::make_unique<Wait>(c.seconds, c.spread), StampedAnswer(starts, Result::Success), Hold()));
    // The cooldown starts its child immediately and has one stamp by now, whereas the wait has
    // none, so the checks compare against this count.
    const std::size_t before = starts.size();
    clock.Advance(static_cast<float>(due - 1e-3));
    // On the previous advance the root restarted the cooldown early. This extra advance of 0 shows
    // that it is still holding and does not let the child through.
    clock.Advance(0.f);
    EXPECT_EQ(starts.size(), before);
    clock.Advance(2e-3f);
    EXPECT_EQ(starts.size(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviourTreeSpread,
                         ::testing::Values(SpreadCase{"Wait", 5, 2.f, 0.025f, false},
                                           SpreadCase{"WaitWide", 6, 2.f, 0.5f, false},
                                           SpreadCase{"Cooldown", 7, 1.2f, 0.05f, true},
                                           SpreadCase{"CooldownWide", 8, 1.2f, 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTree, WaitUntilStoppedHoldsUntilStoppedThenFails) {
    Node* hold = nullptr;
    Run(Seq(Sel(Keep(hold, std::make_unique<WaitUntilStopped>()), Do("next")), Hold()));
    // A long advance does not end it, since this node has no time limit. Stopping it is what makes
    // it fail and sends the selector to "next".
    clock.Advance(1000.f);
    EXPECT_EQ(hold->state(), State::Active);
    hold->Stop();
    EXPECT_EQ(hold->state(), State::Failed);
    EXPECT_EQ(log, Log{"next"});
}

// ---- Actions

struct StepsCase {
    const char* name;
    std::vector<Result> answers;
    int advances;
    bool stopAfter;
    Log calls;
    State end;
};

class BehaviourTreeSteps : public BehaviourTree, public ::testing::WithParamInterface<StepsCase> {};

// The first call happens inside Start, so {Running, Running, Success} needs two advances for its
// three calls, and the remaining advances add none. The holding nodes catch either result and
// prevent a restart from adding calls.
TEST_P(BehaviourTreeSteps, CalledAtStartThenEveryAdvanceWhileRunning) {
    const StepsCase& c = GetParam();
    Node* action = nullptr;
    Run(Seq(Sel(Keep(action, Steps("f", c.answers)), Hold()), Hold()));
    for (int i = 0; i < c.advances; ++i) clock.Advance(0.f);
    // A stop while the action runs adds one "f cancel" call; after it has ended, the stop leaves
    // both the log and the state alone.
    if (c.stopAfter) action->Stop();
    clock.Advance(0.f);
    EXPECT_EQ(log, c.calls);
    EXPECT_EQ(action->state(), c.end);
}

constexpr Result R = Result::Running;
INSTANTIATE_TEST_SUITE_P(
    Cases, BehaviourTreeSteps,
    ::testing::Values(StepsCase{"SucceedsAtOnce", {S}, 2, false, {"f"}, State::Succeeded},
                      StepsCase{"FailsAtOnce", {F}, 2, false, {"f"}, State::Failed},
                      StepsCase{"RunsThenSucceeds", {R, R, S}, 4, false, {"f", "f", "f"}, State::Succeeded},
                      StepsCase{"RunsThenFails", {R, F}, 4, false, {"f", "f"}, State::Failed},
                      StepsCase{"StoppedWhileRunning", {R}, 1, true, {"f", "f", "f cancel"}, State::Failed},
                      StepsCase{"StopAfterEndDoesNothing", {R, S}, 2, true, {"f", "f"}, State::Succeeded}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTree, SingleStepActionRunsOnceAndSucceeds) {
    Node* action = nullptr;
    // The hold keeps the sequence active, so a second "a" could come only from the action itself
    // and not from a restart.
    Run(Seq(Keep(action, Do("a")), Hold()));
    clock.Advance(0.f);
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(action->state(), State::Succeeded);
}

// ---- Re-entrancy and shutdown

TEST_F(BehaviourTree, SetFromAnActionReachesItsConditionOnTheNextAdvance) {
    bb->Set("go", true);
    Run(Sel(If("go", Operator::IsEqual, true,
               std::make_unique<Action>([this](bool cancel) {
                   log.push_back(cancel ? "cancel" : "step");
                   bb->Set("go", false);
                   return Result::Running;
               })),
            Hold()));
    EXPECT_EQ(log, Log{"step"});
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"step", "step", "cancel"}));
}

TEST_F(BehaviourTree, RootStoppedFromInsideASingleStepAction) {
    // The root is stopped while its own Start is still on the call stack. The action then returns
    // normally, but its success must not lead the sequence on to b, nor leave a restart queued.
    Run(Seq(Do("a", [this] { root->Stop(); }), Do("b")));
    clock.Advance(0.f);
    EXPECT_EQ(log, Log{"a"});
    EXPECT_EQ(root->state(), State::Failed);
    EXPECT_EQ(clock.NumTimers() + clock.NumUpdateObservers(), 0u);
}

TEST_F(BehaviourTree, RootStoppedFromInsideAMultiStepActionDuringAnAdvance) {
    int step = 0;
    Run(Seq(std::make_unique<Action>([&](bool cancel) {
                log.push_back(cancel ? "cancel" : "step");
                // The second step, on the first advance, stops the root, which calls this same
                // lambda again with cancel set while the step is still running. Testing !cancel
                // first keeps that inner call from counting as a step. The Running returned
                // afterwards must not keep the action alive.
                if (!cancel && ++step == 2) root->Stop();
                return Result::Running;
            }),
            Do("b")));
    clock.Advance(0.f);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"step", "step", "cancel"}));
    EXPECT_EQ(root->state(), State::Failed);
}

// The second service call comes on the first advance, before the child's step. Stopping there
// cancels the child, so the log has no second "r", and the later advance calls nothing more.
TEST_F(BehaviourTree, RootStoppedFromInsideTheServiceMethod) {
    int calls = 0;
    Run(std::make_unique<Service>(
        [&] {
            if (++calls == 2) root->Stop();
        },
        Running("r")));
    clock.Advance(0.f);
    clock.Advance(0.f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log, (Log{"r", "r cancel"}));
}

TEST_F(BehaviourTree, RootStoppedFromServiceMethodAtStartStartsNoChild) {
    // The service runs before its child within Start, so by the time the child's turn comes the
    // tree has been stopped and the child must stay unstarted.
    Run(std::make_unique<Service>([&] { root->Stop(); }, Running("r")));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->state(), State::Failed);
}

TEST_F(BehaviourTree, RootStoppedByAnOutsideObserverOfTheSameKey) {
    bb->Set("dead", false);
    // Registered before the tree starts, on the key the condition also watches. Both could react
    // to the same delivery, so the expected log with exactly one cancel checks that the stopped
    // condition does not act a second time.
    bb->AddObserver("dead", [this](const std::string&, const Value*) { root->Stop(); });
    Run(If("dead", Operator::IsNotEqual, true, Running("r")));
    bb->Set("dead", true);
    clock.Advance(0.f);
    EXPECT_EQ(log, (Log{"r", "r", "r cancel"}));
    EXPECT_EQ(root->state(), State::Failed);
}

TEST_F(BehaviourTree, RootStoppedWhenAWaitEnds) {
    // Here the stop comes from inside the timer callback that ended the wait, with the sequence
    // moving from one child to the next. Neither b nor a restart may follow on the second advance.
    Run(Seq(std::make_unique<Wait>(1.f), Do("a", [this] { root->Stop(); }), Do("b")));
    clock.Advance(1.f);
    clock.Advance(1.f);
    EXPECT_EQ(log, Log{"a"});
}

TEST_F(BehaviourTree, StoppingABrainRemovesEveryTimerAndObserver) {
    // Shaped like an enemy brain, caught while a cooldown holds and a wait runs elsewhere.
    bb->Set("dead", false);
    bb->Set("near", true);
    std::vector<double> attacks;
    int services = 0;
    Run(std::make_unique<Service>(
        [&] { ++services; },
        If("dead", Operator::IsNotEqual, true,
           Sel(If("near", Operator::IsEqual, true,
                  Seq(std::make_unique<Cooldown>(1.f, 0.05f, StampedAnswer(attacks, Result::Success)),
                      std::make_unique<Wait>(0.5f, 0.025f))),
               Steps("patrol", {Result::Running})))));
    // Five steps of 0.2 bring the clock to about 1. The wait ends near 0.5 and the cooldown lasts
    // between 0.95 and 1.05, so whether or not it has just fired again, a timer is pending.
    for (int i = 0; i < 5; ++i) clock.Advance(0.2f);
    // Without something to remove, the zero counts below would prove nothing.
    ASSERT_GT(clock.NumTimers(), 0u);
    root->Stop();
    bb->Disable();
    EXPECT_EQ(clock.NumTimers(), 0u);
    EXPECT_EQ(clock.NumUpdateObservers(), 0u);
    const int servicesAtStop = services;
    const auto attacksAtStop = attacks.size();
    // The board is disabled, so this change is stored but not queued. The 20 advances that follow
    // cover about 4 more seconds, longer than the cooldown and the wait, so a leftover timer would
    // have time to show itself.
    bb->Set("near", false);
    for (int i = 0; i < 20; ++i) clock.Advance(0.2f);
    EXPECT_EQ(services, servicesAtStop);
    EXPECT_EQ(attacks.size(), attacksAtStop);
    EXPECT_TRUE(log.empty()) << "patrol never ran";
}

// Stopping the root clears the cooldown's timer, unlike stopping the cooldown alone, which leaves
// it running. The child therefore starts again at 1.0, long before the period of 10 has passed.
TEST_F(BehaviourTree, RestartedTreeFindsItsCooldownReady) {
    std::vector<double> starts;
    Run(std::make_unique<Cooldown>(10.f, StampedAnswer(starts, Result::Success)));
    clock.Advance(1.f);
    root->Stop();
    root->Start();
    EXPECT_EQ(starts, (std::vector<double>{0.0, 1.0}));
}

} // namespace
