// Pins the animator's state machine: transitions on parameters and exit time, trigger
// consumption, cross-fades that switch at once, damped floats, and state listeners.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "AnimTestSupport.h"

using namespace engine;
using namespace animtest;

namespace {

// Takes a two-layer controller built from JSON through parameter changes, Play and cross-fades,
// and checks which state it lands in and what listeners hear. Setting a parameter only stores it;
// a later Update with a non-zero time picks the transition, while Play and CrossFade switch
// without waiting for one. The StateMachine fixture installs the shared controller, and the
// condition, damping and listener tests build on it, so changing that controller's order or
// numbers shifts many expectations. The listener tests write to one log, which makes the order of
// calls across layers and listeners visible.
Json Clip(const std::string& name, float length, bool loop = false) {
    return Json{{"name", name}, {"length", length}, {"loop", loop}};
}

// The order in the lists matters. Attack stands first while defaultState names Idle, so starting
// in the first state by mistake would show. Idle's transitions are tried from top to bottom: Go,
// Speed, Grounded, Mode. The Body layer names no default and so starts in its first state, Empty.
Json FighterController() {
    // Grounded defaults to true because Idle leaves for Fall when it is false; with a false
    // default the first timed update would already leave Idle.
    return Json{
        {"parameters", Json::array({Json{{"name", "Go"}, {"type", "Trigger"}},
                                    Json{{"name", "Hit"}, {"type", "Trigger"}},
                                    Json{{"name", "Grounded"}, {"type", "Bool"}, {"default", true}},
                                    Json{{"name", "Speed"}, {"type", "Float"}},
                                    Json{{"name", "Mode"}, {"type", "Int"}}})},
        {"layers",
         Json::array(
             {Json{{"name", "Base"},
                   {"defaultState", "Idle"},
                   {"states",
                    Json::array(
                        {Json{{"name", "Attack"},
                              {"clip", Clip("AttackClip", 0.5f)},
                              {"tag", "Combat"},
                              {"transitions", Json::array({Json{{"to", "Idle"}, {"exitTime", 1}, {"duration", 0.25}, {"fixedDuration", true}}})}},
                         Json{{"name", "Idle"},
                              {"clip", Clip("IdleClip", 1.f, true)},
                              {"transitions",
                               Json::array({Json{{"to", "Attack"}, {"conditions", Json::array({Json{{"parameter", "Go"}}})}, {"duration", 0.1}},
                                            Json{{"to", "Run"}, {"conditions", Json::array({Json{{"parameter", "Speed"}, {"greater", 0.5}}})}},
                                            Json{{"to", "Fall"}, {"conditions", Json::array({Json{{"parameter", "Grounded"}, {"equals", false}}})}},
                                            Json{{"to", "Special"}, {"conditions", Json::array({Json{{"parameter", "Mode"}, {"equals", 2}}})}}})}},
                         Json{{"name", "Run"},
                              {"clip", Clip("RunClip", 1.f, true)},
                              {"speed", 2},
                              {"transitions", Json::array({Json{{"to", "Idle"}, {"conditions", Json::array({Json{{"parameter", "Speed"}, {"less", 0.1}}})}}})}},
                         Json{{"name", "Fall"}},
                         Json{{"name", "Special"}},
                         Json{{"name", "Hurt"},
                              {"clip", Clip("HurtClip", 1.f)},
                              {"transitions", Json::array({Json{{"to", "Idle"}, {"exitTime", 1}}})}}})},
                   {"anyState", Json::array({Json{{"to", "Hurt"}, {"conditions", Json::array({Json{{"parameter", "Hit"}}})}}})}},
              Json{{"name", "Body"},
                   {"weight", 0.5},
                   {"states", Json::array({Json{{"name", "Empty"}}, Json{{"name", "React"}, {"clip", Clip("ReactClip", 1.f)}}})}}})}};
}

class StateMachine : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        animator->SetController(Controller(FighterController()));
    }
    // The short name without the layer, so expectations read "Idle" and not "Base.Idle".
    std::string State(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer).name; }
};

// ---------------------------------------------------------------- transitions

struct ConditionCase {
    const char* name;
    // Runs on the freshly installed controller before any update, so a case starts in Idle with
    // default parameters.
    std::function<void(Animator&)> set;
    const char* expectedState;
};

class Conditions : public StateMachine, public ::testing::WithParamInterface<ConditionCase> {};

// A single short update is enough to take a transition and too short for Attack or Hurt to reach
// their exit time, so the state read afterwards is the one that was picked.
TEST_P(Conditions, PickTheFirstTransitionWhoseConditionsHold) {
    GetParam().set(*animator);
    animator->Update(0.1f);
    EXPECT_EQ(State(), GetParam().expectedState) << GetParam().name;
}

// "greater" is strict, and 0.5 is exact in binary, so the case at the threshold really tests
// equality.
INSTANTIATE_TEST_SUITE_P(
    Parameters, Conditions,
    ::testing::Values(
        ConditionCase{"defaults hold nothing", [](Animator&) {}, "Idle"},
        ConditionCase{"trigger", [](Animator& a) { a.SetTrigger("Go"); }, "Attack"},
        ConditionCase{"float above the threshold", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, "Run"},
        ConditionCase{"float at the threshold is not above it", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, "Idle"},
        ConditionCase{"bool equals false", [](Animator& a) { a.SetBool("Grounded", false); }, "Fall"},
        ConditionCase{"int equals", [](Animator& a) { a.SetInteger("Mode", 2); }, "Special"},
        ConditionCase{"int of another value", [](Animator& a) { a.SetInteger("Mode", 1); }, "Idle"},
        ConditionCase{"a state's own transitions in order", [](Animator& a) {
                          // Both conditions hold at once. Run wins because Idle lists its Speed
                          // transition before the one on Mode.
                          a.SetFloat("Speed", 1.f);
                          a.SetInteger("Mode", 2);
                      }, "Run"},
        ConditionCase{"any-state transitions come first", [](Animator& a) {
                          // Idle's own first transition would take Go to Attack, but the any-state
                          // list is tried before it and Hit leads to Hurt.
                          a.SetTrigger("Go");
                          a.SetTrigger("Hit");
                      }, "Hurt"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A trigger stays set until a transition that tests it is taken. One that finds no use in the
// current state is kept, not dropped, and can fire much later.
TEST_F(StateMachine, TriggersAreConsumedOnlyByTheTransitionThatUsesThem) {
    animator->SetTrigger("Go");
    animator->SetTrigger("Hit");
    animator->Update(0.1f); // any state -> Hurt takes Hit
    EXPECT_EQ(State(), "Hurt");
    EXPECT_FALSE(animator->GetBool("Hit"));
    EXPECT_TRUE(animator->GetBool("Go")); // Hurt has no transition on it: it waits

    // Hurt lasts 1 s, so it takes a little over ten updates to get back to Idle. The limit of 20
    // makes a machine that gets stuck fail the next check instead of looping for ever.
    for (int i = 0; i < 20 && State() != "Attack"; ++i) animator->Update(0.1f);
    EXPECT_EQ(State(), "Attack"); // back in Idle, the waiting trigger fires
    EXPECT_FALSE(animator->GetBool("Go"));

    animator->SetTrigger("Go");
    // Attack has no transition on Go, so without the reset the trigger would wait for Idle and
    // start a second attack.
    animator->ResetTrigger("Go");
    // 1.25 s is enough for the 0.5 s Attack to run out and for Idle to be tried with the trigger
    // cleared.
    for (int i = 0; i < 10; ++i) animator->Update(0.125f);
    EXPECT_EQ(State(), "Idle");
}

// An update tests exit time against the time reached by the one before it. The fourth update
// brings Attack to exactly 1.0 and still reports Attack; the fifth sees that time and leaves. A
// 0.5 s clip therefore holds its state for one update longer than its length suggests.
TEST_F(StateMachine, ExitTimeLeavesOnTheUpdateAfterTheStatePassesIt) {
    animator->Play("Attack", 0, 0.f);
    std::vector<std::string> states;
    for (int i = 0; i < 6; ++i) {
        animator->Update(0.125f); // a quarter of the 0.5 s clip
        states.push_back(State());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"Attack", "Attack", "Attack", "Attack", "Idle", "Idle"}));
    const auto& record = animator->LastTransition(0);
    EXPECT_EQ(record.fromState, "Attack");
    EXPECT_EQ(record.toState, "Idle");
    // The duration is only recorded. With fixedDuration it is in seconds, as written in the
    // controller, and not a fraction of the clip.
    EXPECT_FLOAT_EQ(record.duration, 0.25f);
    EXPECT_TRUE(record.fixedDuration);
}

// Placing a state with Play and Update(0) must not use up a waiting trigger. Even 0.01 s is then
// enough to take the transition.
TEST_F(StateMachine, AZeroTimeUpdateTakesNoTransition) {
    animator->SetTrigger("Go");
    animator->Play("Idle", 0, 0.5f);
    animator->Update(0.f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(animator->GetBool("Go"));
    animator->Update(0.01f);
    EXPECT_EQ(State(), "Attack");
}

TEST_F(StateMachine, CrossFadesSwitchAtOnceAndRecordTheirDuration) {
    animator->CrossFade("Run", 0.3f);
    EXPECT_EQ(State(), "Run");
    // There is no blending period, so code that waits for IsInTransition after a cross-fade would
    // not see one.
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(animator->LastTransition(0).fromState, "Idle");
    EXPECT_FLOAT_EQ(animator->LastTransition(0).duration, 0.3f);
    // CrossFade takes a normalised duration, CrossFadeInFixedTime one in seconds. The flag in the
    // record tells a reader which unit the number has.
    EXPECT_FALSE(animator->LastTransition(0).fixedDuration);

    // Run's 1 s clip at state speed 2 lasts 0.5 s: a 0.25 s offset is half of it.
    animator->CrossFadeInFixedTime("Run", 0.2f, 0, 0.25f);
    // Run was already current, so the offset also has to restart it. In numbers, 0.25 s * speed 2
    // / 1 s of clip = 0.5.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    EXPECT_TRUE(animator->LastTransition(0).fixedDuration);
}

TEST_F(StateMachine, StateInfoDescribesTheCurrentState) {
    animator->Play("Attack");
    const auto attack = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(attack.IsName("Attack"));
    EXPECT_TRUE(attack.IsName("Base.Attack"));
    // A full path matches only with the state's own layer, so equal state names on two layers can
    // be told apart.
    EXPECT_FALSE(attack.IsName("Body.Attack"));
    EXPECT_EQ(attack.shortNameHash, Animator::StringToHash("Attack"));
    EXPECT_TRUE(attack.IsTag("Combat"));
    EXPECT_FLOAT_EQ(attack.length, 0.5f);

    // Run goes back to Idle while Speed is below 0.1, and Speed starts at 0. Without this line the
    // update below would leave Run.
    animator->SetFloat("Speed", 1.f);
    animator->Play("Run");
    animator->Update(0.75f);
    const auto run = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(run.length, 0.5f); // 1 s clip at state speed 2
    EXPECT_FLOAT_EQ(run.speed, 2.f);
    // 0.75 s * speed 2 / 1 s = 1.5. Code that wants the position within the pass has to take the
    // fractional part.
    EXPECT_FLOAT_EQ(run.normalizedTime, 1.5f); // grows past 1 while looping
    EXPECT_TRUE(run.loop);

    EXPECT_EQ(animator->GetLayerIndex("Body"), 1);
    // An unknown layer gives -1, which has to be checked before the result is used as an index.
    EXPECT_EQ(animator->GetLayerIndex("Nope"), -1);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.5f);
    EXPECT_EQ(State(1), "Empty");
}

// ---------------------------------------------------------------- parameters

TEST_F(StateMachine, MissingOrMistypedParametersWarnOncePerName) {
    animator->SetFloat("Nope", 1.f);
    animator->SetFloat("Nope", 2.f);
    animator->SetBool("Speed", true);
    // A write of the wrong type is refused, not converted: Speed keeps its 0.
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.f);
    int nope = 0, speed = 0;
    for (const auto& e : Debug::Captured()) {
        // The comparison adds 1 for a matching message and 0 otherwise, so the sum counts the
        // warnings. Two writes to Nope must leave a single one, or a call made every frame would
        // flood the log.
        nope += e.message.find("'Nope' does not exist") != std::string::npos;
        speed += e.message.find("'Speed' is a Float, not a Bool") != std::string::npos;
    }
    EXPECT_EQ(nope, 1);
    EXPECT_EQ(speed, 1);
}

// Keys and plain names must reach the same parameter, so values are written one way and mostly
// read back the other. No update runs here, so the values set cannot trigger transitions.
TEST_F(StateMachine, KeysSetAndReadWhatTheNamesDoAndFollowAControllerChange) {
    const AnimatorParameterKey speed("Speed"), mode("Mode"), grounded("Grounded"), go("Go"), nope("Nope");
    animator->SetFloat(speed, 0.6f);
    animator->SetInteger(mode, 2);
    animator->SetBool(grounded, false);
    animator->SetTrigger(go);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.6f);
    EXPECT_EQ(animator->GetInteger(mode), 2);
    EXPECT_FALSE(animator->GetBool("Grounded"));
    EXPECT_TRUE(animator->GetBool(go)); // a bool read also reads a trigger
    animator->ResetTrigger(go);
    EXPECT_FALSE(animator->GetBool("Go"));
    // One damped step only starts the approach. By the spring formula in the DampedFloat test, w *
    // t = 2 * 0.1 / 0.5 = 0.4 leaves about 94% of the gap, so the value is near 0.62.
    animator->SetFloat(speed, 1.f, 0.5f, 0.1f);
    EXPECT_GT(animator->GetFloat(speed), 0.6f);
    EXPECT_LT(animator->GetFloat(speed), 1.f);

    // Missing and mistyped parameters warn once per name, whether asked by key or by name.
    animator->SetFloat(nope, 1.f);
    // The record of what was already reported belongs to the name and is shared by both ways of
    // asking, so this call adds no second warning.
    animator->SetFloat("Nope", 2.f);
    animator->SetBool(speed, true);
    animator->SetBool(speed, true);
    const auto logged = [](const std::string& text) {
        const auto& lines = Debug::Captured();
        return std::count_if(lines.begin(), lines.end(), [&](const auto& e) { return e.message.find(text) != std::string::npos; });
    };
    EXPECT_EQ(logged("'Nope' does not exist"), 1);
    EXPECT_EQ(logged("'Speed' is a Float, not a Bool"), 1);

    // Another state machine puts the parameter at another index: the key finds it again.
    animator->SetController(Controller(Json{{"parameters", Json::array({Json{{"name", "Mode"}, {"type", "Int"}},
                                                                       Json{{"name", "Speed"}, {"type", "Float"}}})},
                                            {"layers", Json::array({Json{{"name", "Base"}, {"states", Json::array({Json{{"name", "S"}}})}}})}}));
    // Speed was the fourth parameter before and is the second of two now. A key that kept its old
    // index would point past the end of the new list.
    animator->SetFloat(speed, 0.25f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.25f);
    // Mode was set to 2 under the old controller. An unrelated controller starts with its own
    // defaults, even for a parameter of the same name and type.
    EXPECT_EQ(animator->GetInteger("Mode"), 0);
}

struct DampCase {
    float dampTime;
    // Passed directly to SetFloat, which moves the value itself; no Update is needed between
    // calls.
    float dt;
};

class DampedFloat : public StateMachine, public ::testing::WithParamInterface<DampCase> {};

TEST_P(DampedFloat, FollowsACriticallyDampedSpringWithoutOvershoot) {
    const auto [dampTime, dt] = GetParam();
    float previous = 0.f;
    // Covers five damp times, for example 5 * 0.5 / 0.1 = 25 steps. Rounding is needed because the
    // float quotient may fall just under a whole number and a plain cast would then lose a step.
    const int steps = static_cast<int>(std::lround(5.f * dampTime / dt));
    for (int i = 1; i <= steps; ++i) {
        animator->SetFloat("Speed", 1.f, dampTime, dt);
        const float v = animator->GetFloat("Speed");
        // The value may neither fall back nor pass the target. Asserts end the run at the first
        // bad step instead of repeating the failure for the rest.
        ASSERT_GE(v, previous) << "step " << i;
        ASSERT_LE(v, 1.f) << "step " << i;
        previous = v;
        // Starting at rest, the gap left after t is (1 + wt) e^(-wt) with w = 2 / dampTime:
        // a slow start (0.91 of it after a quarter of dampTime), 0.41 at dampTime, 0.003 at 4x.
        const float wt = 2.f * i * dt / dampTime;
        EXPECT_NEAR(1.f - v, (1.f + wt) * std::exp(-wt), 0.02f) << "step " << i;
    }
    // At five damp times w * t is 10, and (1 + 10) * e^-10 leaves about 0.0005, well under the
    // limit.
    EXPECT_LT(1.f - previous, 0.01f);
}

// The pairs range from 5 to 50 steps per damp time, so the result has to follow elapsed time and
// not the number of calls.
INSTANTIATE_TEST_SUITE_P(Steps, DampedFloat,
                         ::testing::Values(DampCase{0.5f, 1.f / 60.f}, DampCase{0.5f, 0.1f}, DampCase{0.2f, 1.f / 30.f},
                                           DampCase{1.f, 0.02f}));

// The spring's rate is 2 / dampTime, so zero cannot go through the formula and has to mean no
// damping.
TEST_F(StateMachine, ZeroDampTimeSetsAtOnce) {
    animator->SetFloat("Speed", 0.8f, 0.f, 0.016f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.8f);
}

// ---------------------------------------------------------------- state listeners

class Listener : public StateMachineBehaviour {
public:
    // The log is held by reference and must outlive the listener. The tag goes in front of an
    // entry, which tells listeners that share a log apart.
    explicit Listener(std::vector<std::string>& log, std::string tag = "") : log_(log), tag_(std::move(tag)) {}
    void OnStateEnter(Animator& a, const AnimatorStateInfo& s, int layer) override {
        // Logged before the callback runs, so a switch requested from inside onEnter cannot put
        // its entries ahead of this one.
        Log("enter", s, layer);
        if (onEnter) onEnter(a, s);
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int layer) override { Log("exit", s, layer); }
    // Counted, not logged, so the expected logs hold only enters and exits.
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
    std::function<void(Animator&, const AnimatorStateInfo&)> onEnter;
    int updates = 0;

private:
    void Log(const char* what, const AnimatorStateInfo& s, int layer) {
        log_.push_back(tag_ + what + ":" + std::to_string(layer) + ":" + s.name);
    }
    std::vector<std::string>& log_;
    std::string tag_;
};

class StateListeners : public StateMachine {
protected:
    void SetUp() override {
        StateMachine::SetUp();
        base = std::make_shared<Listener>(log);
        body = std::make_shared<Listener>(log);
        // A listener is bound to one layer. Both write to the same log, and the layer number in
        // the entry shows where it came from.
        animator->AddStateListener(base, 0);
        animator->AddStateListener(body, 1);
    }
    std::vector<std::string> log;
    std::shared_ptr<Listener> base, body;
};

// Adding a listener does not call it, even though the default state is already current. The first
// update delivers the enters, layer 0 before layer 1, and a zero-time update is enough for that.
// OnStateUpdate starts with the next timed update.
TEST_F(StateListeners, DefaultStatesAreEnteredOnTheFirstUpdate) {
    EXPECT_TRUE(log.empty());
    animator->Update(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"enter:0:Idle", "enter:1:Empty"}));
    EXPECT_EQ(base->updates, 0);
    animator->Update(0.1f);
    EXPECT_EQ(base->updates, 1);
}

TEST_F(StateListeners, ExitRunsBeforeEnterAlsoWhenAStateRestarts) {
    animator->Update(0.f);
    // Drops the enters of the default states, so the expected list starts with the first real
    // switch.
    log.clear();
    animator->SetTrigger("Hit");
    animator->Update(0.5f);
    animator->SetTrigger("Hit");
    animator->Update(0.1f); // any state -> Hurt again: a restart
    animator->Play("Hurt");  // current and no time given: nothing
    // The first call leaves Empty for React. The second names the current state with an explicit
    // time, which counts as a restart and gives another exit and enter pair. Both are heard during
    // Play, without an update.
    animator->Play("React", 1, 0.f);
    animator->Play("React", 1, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"exit:0:Idle", "enter:0:Hurt", "exit:0:Hurt", "enter:0:Hurt",
                                             "exit:1:Empty", "enter:1:React", "exit:1:React", "enter:1:React"}));
}

TEST_F(StateListeners, ExitHearsTheLeavingStatesTime) {
    // Outlives the calls made below, which matters because the listener keeps a bare pointer to
    // it.
    std::vector<float> times;
    struct TimeListener : StateMachineBehaviour {
        std::vector<float>* out;
        void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { out->push_back(s.normalizedTime); }
    };
    auto l = std::make_shared<TimeListener>();
    l->out = &times;
    // The last argument limits the listener to the state named Idle.
    animator->AddStateListener(l, 0, "Idle");
    animator->Update(0.25f);
    // The exit has to be reported before the state's time is overwritten: 0.25 s into the 1 s Idle
    // clip gives 0.25, not Fall's starting time.
    animator->Play("Fall");
    EXPECT_EQ(times, (std::vector<float>{0.25f}));
}

TEST_F(StateListeners, ASwitchAskedForByAListenerWaitsForTheOtherListeners) {
    // Added after base, so it is told second. It hears Fall only, which is why Special has no late
    // entry below.
    auto late = std::make_shared<Listener>(log, "late-");
    animator->AddStateListener(late, 0, "Fall");
    base->onEnter = [](Animator& a, const AnimatorStateInfo& s) {
        // The switch is requested while the enter of Fall is still being handed round. If it ran
        // at once, late would hear Fall's exit before its enter.
        if (s.IsName("Fall")) a.Play("Special");
    };
    // Enters Idle first; the name check in onEnter keeps that from asking for Special.
    animator->Update(0.f);
    log.clear();
    animator->Play("Fall");
    EXPECT_EQ(log, (std::vector<std::string>{"exit:0:Idle", "enter:0:Fall", "late-enter:0:Fall", "exit:0:Fall",
                                             "late-exit:0:Fall", "enter:0:Special"}));
    // The postponed switch is complete by the time the outer Play returns, so its caller may find
    // a different state from the one it asked for.
    EXPECT_EQ(State(), "Special");
}

TEST_F(AnimFixture, ControllerAssetsAttachListenersByTypeName) {
    // Static because the registered factory can outlive this test and its listeners hold a
    // reference to the log. A lambda without captures can also reach it.
    static std::vector<std::string> log;
    // The static log would keep entries if the test ran again in the same process.
    log.clear();
    StateMachineBehaviour::RegisterType("TestAttackListener", [] { return std::make_shared<Listener>(log); });
    Json j = OneStateController(Json{{"name", "C"}, {"length", 1}});
    // The unknown name is put next to a known one to show that it is reported as an error and does
    // not stop the other listener from being attached.
    j["layers"][0]["states"][0]["behaviours"] = {"TestAttackListener", "NoSuchListener"};
    animator->SetController(Controller(j));
    EXPECT_TRUE(Debug::CapturedContains("unknown state behaviour 'NoSuchListener'", LogType::Error, false));
    animator->Update(0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"enter:0:S"}));
}

} // namespace
