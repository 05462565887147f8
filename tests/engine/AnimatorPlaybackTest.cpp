// Pins how animator time advances: clip events in (previous, current], Play at a
// normalised time with a zero-time update, clip overrides, root motion and the frame pass.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Transform.h"
#include "AnimTestSupport.h"

using namespace engine;
using namespace animtest;

namespace {

// Drives an Animator with hand-picked time steps and compares what comes out: fired events,
// normalised time and root motion. Tests install a controller with SetController, change speed or
// state, call Update and read the result back. Each fixture's SetUp runs the base SetUp first and
// then prepares the animator. Fired events pile up over a test, so later checks either see the
// earlier ones too or have to skip them. The final group advances through Engine::Step instead of
// Update, which brings in time scale, disabled objects and the order against other components.
std::string Join(const std::vector<std::string>& v, size_t from = 0) {
    std::string out;
    // A start index equal to the size skips the loop and gives an empty string, which is how a
    // step that fires nothing matches "" in the tables.
    for (size_t i = from; i < v.size(); ++i) out += (out.empty() ? "" : ",") + v[i];
    return out;
}

// ---------------------------------------------------------------- clip events

struct EventCase {
    const char* name;
    // In seconds, while event times are fractions of the clip. With length 2 and state speed 0.5,
    // a 0.5 s step advances 0.5 * 0.5 / 2 = 0.125, so the event at 0.3 fires on the third step
    // (0.375), not on the second.
    float length;
    bool loop;
    float animatorSpeed;
    float stateSpeed;
    std::vector<std::pair<float, std::string>> events;
    std::vector<float> steps;
    // Must have as many entries as steps; a silent step needs an explicit "".
    std::vector<std::string> firedPerStep; // labels fired by each step, comma-joined
};

class ClipEvents : public AnimFixture, public ::testing::WithParamInterface<EventCase> {};

// The update is called with the raw step, so the animator itself has to apply both speeds, the
// clip length and the loop wrap.
TEST_P(ClipEvents, FireOnceEachInTheCrossedWindow) {
    const EventCase& c = GetParam();
    Json clip{{"name", "C"}, {"length", c.length}, {"loop", c.loop}, {"events", LabelledEvents(c.events)}};
    animator->SetController(Controller(OneStateController(clip, c.stateSpeed)));
    animator->speed = c.animatorSpeed;
    // An assert rather than an expect, because the loop indexes firedPerStep by the step number
    // and would read past its end if the table were shorter.
    ASSERT_EQ(c.steps.size(), c.firedPerStep.size());
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // Labels from earlier steps stay in the list, so the count taken before the update marks
        // where this step's own labels begin.
        const size_t before = Labels().size();
        animator->Update(c.steps[i]);
        EXPECT_EQ(Join(Labels(), before), c.firedPerStep[i]) << c.name << ", step " << i;
    }
}

// The steps are binary fractions, so the playhead lands exactly on event times and the closed end
// of the window is really tested. An event at 0 fires on the first advance although the window is
// open at its start. In a loop, the step that lands on 1.0 fires both the end of this pass and the
// start of the next: 0.5 to 1.0 gives "b,a". At animator speed 2, a 0.375 s step advances 0.75, so
// the second goes from 0.75 to 1.5 and gives "n,q".
INSTANTIATE_TEST_SUITE_P(
    Windows, ClipEvents,
    ::testing::Values(
        EventCase{"start, middle and end of a clip that does not loop", 1.f, false, 1.f, 1.f,
                  {{0.f, "start"}, {0.5f, "mid"}, {1.f, "end"}},
                  {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                  {"start", "mid", "", "end", "", ""}},
        EventCase{"a looping clip fires again in every pass", 1.f, true, 1.f, 1.f,
                  {{0.f, "a"}, {0.75f, "b"}},
                  {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                  {"a", "b,a", "", "b,a", ""}},
        EventCase{"an event at the end of a loop fires once per pass", 1.f, true, 1.f, 1.f,
                  {{1.f, "end"}},
                  {0.5f, 0.5f, 0.5f, 0.5f},
                  {"", "end", "", "end"}},
        EventCase{"animator speed 2 across a loop wrap", 1.f, true, 2.f, 1.f,
                  {{0.25f, "q"}, {0.875f, "n"}},
                  {0.375f, 0.375f},
                  {"q", "n,q"}},
        EventCase{"state speed and clip length scale the advance", 2.f, false, 1.f, 0.5f,
                  {{0.1f, "x"}, {0.3f, "y"}},
                  {0.5f, 0.5f, 0.5f},
                  {"x", "", "y"}},
        EventCase{"half speed reaches an event exactly on the step that lands on it", 1.f, false, 0.5f, 1.f,
                  {{0.5f, "h"}},
                  {0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
                  {"", "", "", "h", ""}},
        EventCase{"one long step crossing two passes fires for each pass", 1.f, true, 1.f, 1.f,
                  {{0.5f, "m"}},
                  {2.25f},
                  {"m,m"}},
        EventCase{"a paused animator fires nothing, not even at the start", 1.f, false, 0.f, 1.f,
                  {{0.f, "start"}},
                  {0.25f, 0.25f},
                  {"", ""}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The recorded text carries a prefix for the argument's kind (s, i or f), so a value delivered
// under the wrong type fails as well as a wrong value.
TEST_F(AnimFixture, EventsPassTheirOneArgumentToTheNamedMethod) {
    Json events = Json::array({Json{{"time", 0.1}, {"function", "Ev"}, {"string", "right_arm_hitbox_start"}},
                               Json{{"time", 0.2}, {"function", "Ev"}, {"int", 3}},
                               Json{{"time", 0.3}, {"function", "Ev"}, {"float", 1.5}},
                               Json{{"time", 0.4}, {"function", "Ev"}},
                               Json{{"time", 0.5}, {"function", "NobodyListens"}}});
    animator->SetController(Controller(OneStateController(Json{{"name", "C"}, {"length", 1}, {"events", events}})));
    // One update spans the whole clip, so the events must also come out in time order.
    animator->Update(1.f);
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"Ev(s:right_arm_hitbox_start)", "Ev(i:3)", "Ev(f:1.5)", "Ev"}));
    // An event whose method has no listener is skipped without an error in the log.
    EXPECT_FALSE(Debug::CapturedContains("NobodyListens", LogType::Error, false));
}

// ---------------------------------------------------------------- Play

class PlayAt : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        Json clip{{"name", "C"}, {"length", 1}, {"events", LabelledEvents({{0.25f, "before"}, {0.5f, "at"}, {0.75f, "after"}})}};
        Json j = OneStateController(clip);
        // A second state without a clip gives the tests somewhere to go, so that returning to S is
        // a real state change.
        j["layers"][0]["states"].push_back(Json{{"name", "Other"}});
        animator->SetController(Controller(j));
    }
};

// Callers can use Play followed by Update(0) to put the animator at a chosen point: the state and
// its time are in place, yet the event sitting exactly on that time is still pending.
TEST_F(PlayAt, ZeroTimeUpdateAppliesTheStateWithoutFiringEvents) {
    animator->Play("Other");
    animator->Update(0.f);
    animator->Play("S", 0, 0.5f);
    animator->Update(0.f);
    EXPECT_TRUE(sink->calls.empty());
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("S"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);

    // The first advance starts at the start time itself, never before it.
    animator->Update(0.25f);
    // The advance runs from 0.5 to 0.75 and both ends count here: "at" sits on the start and
    // "after" on the end. "before", at 0.25, lies behind the start time and stays silent.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"at", "after"}));
}

TEST_F(PlayAt, ExplicitTimeRestartsTheCurrentStateAndDefaultTimeLeavesItAlone) {
    animator->Update(0.8f); // before, at, after
    animator->Play("S");    // already current: keeps playing
    animator->Update(0.1f);
    // 0.8 + 0.1 shows that the second Play did not rewind. The comparison has a tolerance because
    // neither step is exact in binary.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f, 1e-5);

    // Passing 0 is not the same as leaving the time out: an explicit time restarts the state even
    // when it is already current.
    animator->Play("S", 0, 0.f);
    animator->Update(0.f);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
    animator->Update(0.3f);
    // The final "before" comes from the restart, as 0 to 0.3 crosses 0.25 a second time.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"before", "at", "after", "before"}));
}

TEST_F(PlayAt, FindsStatesByLayerSearchAndFullPathAndWarnsOnUnknownNames) {
    animator->Play("Base.Other");
    // No Update lies between Play and this check, so Play has to change the reported state by
    // itself.
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Other"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Base.Other"));
    // An unknown name leaves the current state as it was, so a misspelt name shows up only as the
    // warning.
    animator->Play("Missing", 0, 0.f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Other"));
    EXPECT_TRUE(Debug::CapturedContains("state 'Missing' not found", LogType::Warning, false));
}

// ---------------------------------------------------------------- clip override

class ClipOverride : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // State and clip both carry the name AnimState, the key these tests hand to SetOverride.
        base = Controller(Json::parse(R"({
            "parameters": [{"name": "Flag", "type": "Bool"}],
            "layers": [{"name": "Base", "states": [
                {"name": "AnimState", "clip": {"name": "AnimState", "length": 1,
                                               "events": [{"time": 0.5, "function": "Ev", "string": "placeholder"}]}},
                {"name": "Idle"}]}]})"));
        animator->SetController(base);
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Punch";
        clip->length = 2.f;
        // The time is a fraction here too: 0.5 of the 2 s clip is reached after 1 s.
        clip->events.push_back({0.5f, "Ev", AnimationEvent::Arg::String, "punch"});
        punch = clip;
    }
    std::shared_ptr<AnimatorController> base;
    ClipPtr punch;
};

TEST_F(ClipOverride, PlaysTheOverridingClipInPlaceOfThePlaceholder) {
    auto over = std::make_shared<AnimatorOverrideController>(base);
    over->SetOverride("AnimState", punch);
    animator->SetController(over);
    ASSERT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clip->name, "Punch");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 2.f);
    animator->Update(1.f); // half of the 2 s clip
    EXPECT_EQ(Labels(), (std::vector<std::string>{"punch"}));

    // A null clip removes the override, so the placeholder and its own event come back without
    // another SetController.
    over->SetOverride("AnimState", nullptr); // applies at once to the installed override
    // The playhead already stands at 0.5, so the restart is needed for the event at 0.5 to be
    // crossed again. On the 1 s placeholder, 0.5 s reaches it.
    animator->Play("AnimState", 0, 0.f);
    animator->Update(0.5f);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"punch", "placeholder"}));
}

TEST_F(ClipOverride, SwappingBetweenAControllerAndItsOverrideKeepsStateTimeAndParameters) {
    animator->SetBool("Flag", true);
    animator->Update(0.25f);
    auto over = std::make_shared<AnimatorOverrideController>();
    // The stance player's way: base of the animator's current controller, override, install.
    for (int step = 0; step < 2; ++step) {
        // On the first pass the animator holds the plain controller, the cast gives null and that
        // controller becomes the base. On the second pass it holds the override itself, so its
        // base is taken instead; otherwise the override would end up as its own base.
        auto current = std::dynamic_pointer_cast<AnimatorOverrideController>(animator->runtimeAnimatorController());
        over->SetBaseController(current ? current->baseController()
                                        : std::dynamic_pointer_cast<AnimatorController>(animator->runtimeAnimatorController()));
        over->SetOverride("AnimState", punch);
        animator->SetController(over);
    }
    EXPECT_TRUE(animator->GetBool("Flag"));
    // The fraction is kept, not the seconds: 0.25 was 0.25 s into the 1 s placeholder and is now
    // 0.5 s into the 2 s Punch clip.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);

    // An unrelated controller shares no base with the old one, so playback starts over in its
    // default state at time 0.
    animator->SetController(Controller(OneStateController(Json{{"name", "X"}, {"length", 1}})));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("S"));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.f);
}

// ---------------------------------------------------------------- root motion

class MotionReceiver : public Component {
public:
    bool WantsRootMotion() const override { return wants; }
    void OnAnimatorMove(const glm::vec3& delta, float yaw) override {
        moved += delta;
        turned += yaw;
        ++calls;
    }
    bool wants = true;
    glm::vec3 moved{0.f};
    float turned = 0.f;
    int calls = 0;
};

struct RootMotionCase {
    const char* name;
    bool receiver;
    // Has no effect when receiver is false, since no component is added then.
    bool receiverWants;
    bool applyRootMotion;
    bool receiverGetsMotion;
    bool objectMoves;
};

class RootMotion : public AnimFixture, public ::testing::WithParamInterface<RootMotionCase> {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        // Velocity is per second in the object's local axes and yawRate is degrees per second, so
        // half a second gives 1 m forward and 15 degrees.
        Json clip{{"name", "Shove"}, {"length", 1}, {"loop", true}, {"velocity", {0, 0, 2}}, {"yawRate", 30}};
        animator->SetController(Controller(OneStateController(clip)));
        // With the object turned, a delta left in local space would be (0, 0, 1) and fail against
        // the expected (1, 0, 0).
        go->transform()->SetEulerAngles({0.f, 90.f, 0.f}); // local forward is world +X
    }
};

TEST_P(RootMotion, GoesToTheReceiverElseMovesTheObjectWhenApplied) {
    const auto& c = GetParam();
    MotionReceiver* r = nullptr;
    if (c.receiver) {
        r = go->AddComponent<MotionReceiver>();
        r->wants = c.receiverWants;
    }
    animator->applyRootMotion = c.applyRootMotion;
    animator->Update(0.5f);

    const glm::vec3 expected(1.f, 0.f, 0.f); // 2 m/s forward for 0.5 s, turned to world space
    // Checked in every case: the animator reports its delta even when nobody receives it and the
    // object stays put.
    EXPECT_NEAR(glm::length(animator->deltaPosition() - expected), 0.f, 1e-5) << c.name;
    EXPECT_FLOAT_EQ(animator->deltaYaw(), 15.f) << c.name;
    if (r) {
        EXPECT_EQ(r->calls, c.receiverGetsMotion ? 1 : 0) << c.name;
        if (c.receiverGetsMotion) {
            EXPECT_NEAR(glm::length(r->moved - expected), 0.f, 1e-5) << c.name;
        }
    }
    const glm::vec3 pos = go->transform()->position();
    EXPECT_NEAR(glm::length(pos - (c.objectMoves ? expected : glm::vec3(0.f))), 0.f, 1e-5) << c.name;
    // 90 degrees from SetUp plus the 15 of this update. The wider tolerance allows for rounding in
    // the angle conversion.
    EXPECT_NEAR(go->transform()->eulerAngles().y, c.objectMoves ? 105.f : 90.f, 1e-3) << c.name;
}

// A receiver that wants the motion takes precedence over applyRootMotion, and the object then
// stays still. Moving both would apply the same delta twice wherever the receiver moves the object
// itself.
INSTANTIATE_TEST_SUITE_P(
    Receivers, RootMotion,
    ::testing::Values(RootMotionCase{"receiver takes it even with root motion applied", true, true, true, true, false},
                      RootMotionCase{"receiver takes it with root motion off", true, true, false, true, false},
                      RootMotionCase{"no receiver, applied: the object moves", false, false, true, false, true},
                      RootMotionCase{"no receiver, not applied: only reported", false, false, false, false, false},
                      RootMotionCase{"a component that does not want it is passed over", true, false, true, false, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The clip sets no loop key and still halts at its end, so looping has to be asked for.
TEST_F(AnimFixture, RootMotionFollowsPlaybackSpeedAndStopsAtTheEndOfAClipThatDoesNotLoop) {
    Json clip{{"name", "Lunge"}, {"length", 1}, {"velocity", {0, 0, 1}}};
    animator->SetController(Controller(OneStateController(clip)));
    animator->applyRootMotion = true;
    animator->speed = 2.f;
    animator->Update(0.25f); // 0.5 s of clip
    EXPECT_NEAR(go->transform()->position().z, 0.5f, 1e-5);
    // 0.5 s at speed 2 asks for 1 s of clip, but motion is cut to the remaining 0.5 s: z goes from
    // 0.5 to 1, not to 1.5.
    animator->Update(0.5f); // only 0.5 s of clip were left
    EXPECT_NEAR(go->transform()->position().z, 1.f, 1e-5);
    animator->Update(0.5f);
    EXPECT_NEAR(go->transform()->position().z, 1.f, 1e-5);
}

// ---------------------------------------------------------------- the frame pass

class FrameOrder : public Component {
public:
    explicit FrameOrder(std::vector<std::string>& log) : log_(log) {
        // Listening under the clip's event name puts the animator's work into the same log as the
        // two frame callbacks.
        RegisterMethod("Ev", [this](const MethodArgs&) { log_.push_back("event"); });
    }
    void Update() override { log_.push_back("Update"); }
    void LateUpdate() override { log_.push_back("LateUpdate"); }

private:
    // Shared by reference, so entries from several objects form one sequence.
    std::vector<std::string>& log_;
};

class FramePass : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        Json clip{{"name", "C"}, {"length", 1}, {"loop", true}, {"events", LabelledEvents({{0.1f, "tick"}})}};
        animator->SetController(Controller(OneStateController(clip)));
    }
    float StateTime() const { return animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }
};

TEST_F(FramePass, AnimatorsAdvanceBetweenUpdateAndLateUpdate) {
    std::vector<std::string> log;
    auto* other = Engine::Get().CreateGameObject("Watcher");
    other->AddComponent<FrameOrder>(log);
    go->AddComponent<FrameOrder>(log);
    Engine::Get().Step(0.25f);
    // Both Update entries come before the event, so animators run after the whole Update pass and
    // not object by object. The event appears once because the Watcher object, which also listens
    // for Ev, is not the one being animated.
    EXPECT_EQ(log, (std::vector<std::string>{"Update", "Update", "event", "LateUpdate", "LateUpdate"}));
    EXPECT_FLOAT_EQ(StateTime(), 0.25f);
}

TEST_F(FramePass, FollowsGameTimeUnlessUnscaledAndSkipsDisabledAnimators) {
    Time::SetTimeScale(0.5f);
    Engine::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(StateTime(), 0.125f);

    Time::SetTimeScale(0.f);
    Engine::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(StateTime(), 0.125f);
    // With the time scale still at 0, only the unscaled mode can move the state: 0.125 + 0.25 =
    // 0.375.
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Engine::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(StateTime(), 0.375f);

    animator->SetEnabled(false);
    Engine::Get().Step(0.25f);
    // Enabled again before the object is deactivated, so the second step tests the inactive object
    // alone.
    animator->SetEnabled(true);
    go->SetActive(false);
    Engine::Get().Step(0.25f);
    EXPECT_FLOAT_EQ(StateTime(), 0.375f);
}

} // namespace
