// Pins the engine's object lifecycle, frame order, destruction, invocations,
// routines and clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"

using namespace engine;

namespace {

// Shared by all recorders and kept outside them, so a test can still read the lines a component
// wrote while it was being destroyed.
std::vector<std::string> g_log;

// Lifecycle calls and Ping are written down in every test, the frame calls only with verbose set,
// so tests that are not about frame order can compare the whole log with a short list.
class Recorder : public Component {
public:
    Recorder() {
        RegisterMethod("Ping", [this] { g_log.push_back(Tag() + ".Ping"); });
    }
    void Awake() override { g_log.push_back(Tag() + ".Awake"); }
    void OnEnable() override { g_log.push_back(Tag() + ".OnEnable"); }
    void Start() override { g_log.push_back(Tag() + ".Start"); }
    void FixedUpdate() override {
        if (verbose) g_log.push_back(Tag() + ".FixedUpdate");
    }
    void Update() override {
        if (verbose) g_log.push_back(Tag() + ".Update");
        if (onUpdate) onUpdate(this);
    }
    void LateUpdate() override {
        if (verbose) g_log.push_back(Tag() + ".LateUpdate");
    }
    void OnDisable() override { g_log.push_back(Tag() + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(Tag() + ".OnDestroy"); }
    std::string Tag() const { return gameObject() ? gameObject()->name : "?"; }

    bool verbose = false;
    std::function<void(Recorder*)> onUpdate;
};

class EngineCore : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        g_log.clear();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Test", 0);
    }
    Engine& E() { return Engine::Get(); }
    // Outside a build Awake and OnEnable have run by the time this returns, so their lines are
    // already in the log.
    Recorder* Make(const std::string& name) { return E().CreateGameObject(name)->AddComponent<Recorder>(); }
    static bool Contains(const std::string& s) { return std::find(g_log.begin(), g_log.end(), s) != g_log.end(); }
};

TEST_F(EngineCore, BuildDefersAwakeUntilAllObjectsExistThenRunsInCreationOrder) {
    // Awake and OnEnable run in pairs, object by object, when the build ends: B wakes only after A
    // is enabled. Start waits for the first frame.
    E().BeginBuild();
    Make("A");
    Make("B");
    EXPECT_TRUE(g_log.empty());
    E().EndBuild();
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    g_log.clear();
    E().Step(1.f / 60.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Start", "B.Start"}));
}

TEST_F(EngineCore, RuntimeObjectWakesAtCreationAndStartsBeforeItsFirstUpdate) {
    Recorder* a = Make("A");
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    a->verbose = true;
    g_log.clear();
    // A frame of 1/60 is shorter than the physics step of 0.02, which is why no FixedUpdate shows
    // up in the list.
    E().Step(1.f / 60.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Start", "A.Update", "A.LateUpdate"}));
}

TEST_F(EngineCore, FrameOrderIsFixedUpdateUpdateInvokeRoutineLateUpdateEndOfFrameDestroy) {
    Recorder* a = Make("A");
    E().Step(0.f); // Start
    a->verbose = true;
    a->Invoke("Ping", 0.f);
    // What the routine needs is passed as a parameter and not captured: parameters are copied into
    // the coroutine's frame, while this temporary lambda, and any captures with it, is gone after
    // the statement. The first part, up to NextFrame, runs at once and logs nothing.
    a->StartRoutine([](Recorder* r) -> Routine {
        co_await NextFrame{};
        g_log.push_back(r->Tag() + ".Routine");
        co_await WaitForEndOfFrame{};
        g_log.push_back(r->Tag() + ".EndOfFrame");
    }(a));
    // Destroying the object in Update must not cut the frame short: the invocation, the routine
    // and LateUpdate still follow, and OnDisable and OnDestroy come last.
    a->onUpdate = [](Recorder* r) {
        Component::Destroy(r->gameObject());
        r->onUpdate = nullptr;
    };
    g_log.clear();
    // 0.02 is exactly one physics step, so FixedUpdate runs once.
    E().Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.FixedUpdate", "A.Update", "A.Ping", "A.Routine", "A.LateUpdate",
                                               "A.EndOfFrame", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(EngineCore, DestroyTakesEffectAtEndOfFrameChildrenFirstAndHandlesReadNull) {
    Recorder* parent = Make("Parent");
    Recorder* child = Make("Child");
    child->transform()->SetParent(parent->transform());
    Ref<GameObject> parentRef(parent->gameObject());
    Ref<Recorder> childRef(child);
    g_log.clear();

    // Only the parent is marked, yet the child drops out of the queries too and is torn down
    // before it.
    Component::Destroy(parent->gameObject());
    EXPECT_TRUE(parentRef) << "still answers until the end of the frame";
    EXPECT_TRUE(parentRef.IsPendingDestroy());
    EXPECT_TRUE(FindObjectsOfType<Recorder>().empty()) << "queries skip objects pending destruction";
    E().Step(0.f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Child.OnDisable", "Child.OnDestroy", "Parent.OnDisable", "Parent.OnDestroy"}));
}

TEST_F(EngineCore, DelayedDestroyWaitsForGameTime) {
    Recorder* a = Make("A");
    Ref<Recorder> ref(a);
    Component::Destroy(a->gameObject(), 0.5f);
    // The first run ends at 0.4, before the delay of 0.5, the second at 0.6, after it; the
    // distance of 0.1 on both sides keeps rounding of the summed frames out of the result.
    E().Run(0.4f, 0.1f);
    EXPECT_TRUE(ref);
    E().Run(0.2f, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(EngineCore, SetActiveDisablesStopsRoutinesAndInvocationsAndReenables) {
    Recorder* a = Make("A");
    E().Step(0.f);
    int steps = 0;
    a->StartRoutine([](int* n) -> Routine {
        for (;;) {
            ++*n;
            co_await NextFrame{};
        }
    }(&steps));
    a->Invoke("Ping", 0.1f);
    g_log.clear();
    a->gameObject()->SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.OnDisable"}));
    EXPECT_FALSE(a->IsInvoking("Ping"));
    // The run is much longer than the 0.1 delay, so a surviving Ping would appear in the log; the
    // count stays at the 1 made inside StartRoutine.
    E().Run(0.5f, 0.05f);
    EXPECT_EQ(steps, 1);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.OnDisable", "A.OnEnable"}));
}

TEST_F(EngineCore, InactiveObjectWakesOnFirstActivationAndStartsThen) {
    E().BeginBuild();
    Recorder* a = Make("A");
    // Set before EndBuild, since that is when an active object would wake.
    a->gameObject()->SetActive(false);
    E().EndBuild();
    E().Step(0.f);
    EXPECT_TRUE(g_log.empty());
    a->gameObject()->SetActive(true);
    E().Step(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start"}));
}

TEST_F(EngineCore, DisabledComponentGetsAwakeButNoStartUntilEnabled) {
    GameObject* go = E().CreateGameObject("A");
    E().BeginBuild();
    // The component is added within a build so that it can be disabled before its Awake; added
    // outside one, it would be enabled at once.
    Recorder* r = go->AddComponent<Recorder>();
    r->SetEnabled(false);
    E().EndBuild();
    E().Step(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake"}));
    r->SetEnabled(true);
    E().Step(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start"}));
}

TEST_F(EngineCore, InvokeWithZeroDelayRunsNextFrameAndWaitsWhileTimeIsFrozen) {
    Recorder* a = Make("A");
    E().Step(0.f);
    g_log.clear();
    a->Invoke("Ping", 0.f);
    EXPECT_TRUE(g_log.empty()) << "never inline";
    // Ten frames pass with the scale at 0 and the call stays pending. After the scale is back a
    // frame of length 0 is enough, as no delay is left to wait out.
    Time::SetTimeScale(0.f);
    E().Run(1.f, 0.1f);
    EXPECT_TRUE(g_log.empty()) << "waits while the time scale is 0";
    Time::SetTimeScale(1.f);
    E().Step(0.f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Ping"}));
}

TEST_F(EngineCore, InvokeRepeatingAndCancel) {
    Recorder* a = Make("A");
    g_log.clear();
    a->InvokeRepeating("Ping", 1.f, 1.f);
    // Calls fall due at 1, 2 and 3 seconds; the extra 0.05 lets the third one happen even if the
    // summed frames round to just under 3.
    E().Run(3.05f, 0.05f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "A.Ping"), 3);
    a->CancelInvoke("Ping");
    E().Run(2.f, 0.05f);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "A.Ping"), 3);
    EXPECT_FALSE(a->IsInvoking());
}

TEST_F(EngineCore, UnknownMethodNameIsAnErrorNotACrash) {
    Recorder* a = Make("A");
    EXPECT_FALSE(a->CallMethod("Nope"));
    EXPECT_TRUE(Debug::CapturedContains("Nope", LogType::Error, false));
    a->Invoke("AlsoNope", 0.f);
    E().Step(0.1f);
    EXPECT_TRUE(Debug::CapturedContains("AlsoNope", LogType::Error, false));
}

TEST_F(EngineCore, RoutineFirstStepRunsInsideStartRoutine) {
    Recorder* a = Make("A");
    int steps = 0;
    RoutineHandle h = a->StartRoutine([](int* n) -> Routine {
        ++*n;
        co_await NextFrame{};
        ++*n;
    }(&steps));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(h.IsRunning());
    E().Step(0.f);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(EngineCore, RoutinesWaitOnGameTimeOrRealTime) {
    struct Case {
        bool realtime;
        float timeScale;
        bool expectDone;
    };
    // Waits of 1 second are checked at 0.9 and 1.2. At scale 0 game time stands still while real
    // time goes on by the length of each frame, so only the realtime wait ends.
    for (Case c : {Case{false, 1.f, true}, Case{false, 0.f, false}, Case{true, 0.f, true}}) {
        SetUp();
        Recorder* a = Make("A");
        Time::SetTimeScale(c.timeScale);
        bool done = false;
        a->StartRoutine([](bool realtime, bool* d) -> Routine {
            if (realtime)
                co_await WaitForSecondsRealtime{1.f};
            else
                co_await WaitForSeconds{1.f};
            *d = true;
        }(c.realtime, &done));
        E().Run(0.9f, 0.1f);
        EXPECT_FALSE(done);
        E().Run(0.3f, 0.1f);
        EXPECT_EQ(done, c.expectDone) << "realtime=" << c.realtime << " scale=" << c.timeScale;
    }
}

TEST_F(EngineCore, NestedRoutineIsAwaitedAndStoppingAllStopsBoth) {
    Recorder* a = Make("A");
    std::vector<std::string> order;
    auto child = [](std::vector<std::string>* o) -> Routine {
        o->push_back("child start");
        co_await WaitForSeconds{0.5f};
        o->push_back("child end");
    };
    a->StartRoutine([](std::vector<std::string>* o, decltype(child) mk) -> Routine {
        o->push_back("parent start");
        // Awaiting a routine starts it on the spot, so both start lines are there before
        // StartRoutine returns; the parent goes on only once the child has ended.
        co_await mk(o);
        o->push_back("parent end");
    }(&order, child));
    EXPECT_EQ(order, (std::vector<std::string>{"parent start", "child start"}));
    E().Run(0.7f, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));

    order.clear();
    a->StartRoutine([](std::vector<std::string>* o, decltype(child) mk) -> Routine {
        co_await mk(o);
        o->push_back("parent end");
    }(&order, child));
    // Stopped while the child waits and the parent waits for the child, so neither end line may
    // ever appear.
    a->StopAllRoutines();
    E().Run(1.f, 0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"child start"}));
}

TEST_F(EngineCore, PhysicsStepAndEndOfFrameWaitsResumeInTheirPassesAlsoAfterOthersStopped) {
    Recorder* a = Make("A");
    E().Step(0.f);
    a->StartRoutine([](Recorder* r) -> Routine {
        for (;;) {
            co_await WaitForFixedUpdate{};
            g_log.push_back(r->Tag() + ".Fixed");
        }
    }(a));
    // The tag is taken by value because the routine reads it in later frames, long after the
    // caller's string is gone.
    auto endOfFrames = [](Recorder*, std::string tag) -> Routine {
        for (;;) {
            co_await WaitForEndOfFrame{};
            g_log.push_back(tag);
        }
    };
    const RoutineHandle b = a->StartRoutine(endOfFrames(a, "B.End"));
    g_log.clear();
    E().Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Fixed", "B.End"}));
    a->StopRoutine(b);
    g_log.clear();
    E().Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Fixed"}));
    a->StartRoutine(endOfFrames(a, "C.End"));
    g_log.clear();
    E().Step(0.02f);
    // End-of-frame waits resume in every frame, physics waits only if a step ran: two frames give
    // one A.Fixed and two C.End.
    E().Step(0.f); // no physics step
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.Fixed", "C.End", "C.End"}));
    a->StopAllRoutines();
    g_log.clear();
    E().Step(0.02f);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EngineCore, RoutineThatStopsItselfEndsCleanly) {
    Recorder* a = Make("A");
    int after = 0;
    a->StartRoutine([](Recorder* r, int* n) -> Routine {
        co_await NextFrame{};
        // The stop comes from within the running routine, so the call returns into it and its
        // frame has to live on until the next wait; from there it is not resumed.
        r->StopAllRoutines();
        co_await NextFrame{};
        ++*n;
    }(a, &after));
    E().Run(0.5f, 0.1f);
    EXPECT_EQ(after, 0);
}

TEST_F(EngineCore, DestroyingOwnerStopsItsRoutines) {
    Recorder* a = Make("A");
    int steps = 0;
    a->StartRoutine([](int* n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++*n;
        }
    }(&steps));
    E().Step(0.f);
    EXPECT_EQ(steps, 1);
    Component::Destroy(a->gameObject());
    E().Run(0.5f, 0.1f);
    EXPECT_EQ(steps, 2) << "runs until the end of the frame the owner is destroyed in, then never";
}

TEST_F(EngineCore, FixedStepsFollowScaledTimeAndReportStepTime) {
    struct Stepper : Component {
        std::vector<float> times;
        void FixedUpdate() override {
            // Within a step the clock reads that step's own time, 0.02 and then 0.04, not the
            // frame's 0.05.
            times.push_back(Time::time());
            EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
            EXPECT_TRUE(Time::inFixedTimeStep());
        }
    };
    auto* s = E().CreateGameObject("S")->AddComponent<Stepper>();
    E().Step(0.f);
    E().Step(0.05f); // two steps of 0.02, 0.01 left over
    ASSERT_EQ(s->times.size(), 2u);
    EXPECT_NEAR(s->times[0], 0.02f, 1e-6);
    EXPECT_NEAR(s->times[1], 0.04f, 1e-6);
    EXPECT_NEAR(Time::time(), 0.05f, 1e-6) << "outside a step time reads the frame's time";
    Time::SetTimeScale(0.f);
    E().Run(1.f, 0.1f);
    EXPECT_EQ(s->times.size(), 2u) << "time scale 0 freezes physics steps";
    Time::SetTimeScale(1.f);
    Time::SetFixedDeltaTime(0.004f);
    // The 0.01 left over has to survive the frozen frames: 0.011 alone would hold just two steps
    // of 0.004, and 5 instead of 2 bring the total to 7.
    E().Step(0.011f);
    EXPECT_EQ(s->times.size(), 7u) << "0.01 left over plus 0.011 holds five 0.004 steps";
}

TEST_F(EngineCore, HandlesOfDestroyedComponentsReadNullAndCompare) {
    Recorder* a = Make("A");
    Ref<Component> base(a);
    Ref<Recorder> same(a);
    EXPECT_TRUE(base == same);
    Component::Destroy(a);
    E().Step(0.f);
    EXPECT_FALSE(base);
    EXPECT_TRUE(same == nullptr);
    EXPECT_NE(E().AllGameObjects().size(), 0u) << "destroying a component keeps its object";
}

TEST_F(EngineCore, PersistentObjectsSurviveUnloadingScenes) {
    Recorder* keep = Make("Keep");
    Recorder* drop = Make("Drop");
    DontDestroyOnLoad(keep->gameObject());
    Ref<Recorder> keepRef(keep), dropRef(drop);
    E().UnloadNonPersistentScenes();
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_TRUE(Contains("Drop.OnDestroy"));
}

} // namespace

namespace {
// Destroys another root from its OnDisable, as game code does when a scene unloads.
class DestroysOther : public Component {
public:
    Ref<GameObject> other;
    void OnDisable() override {
        // The handle is asked first, since the other object may already be gone by the time this
        // one is disabled.
        if (GameObject* go = other.get()) Engine::Get().DestroyImmediate(go);
    }
};

TEST_F(EngineCore, UnloadingSurvivesObjectsThatDestroyOthersWhileGoing) {
    GameObject* first = E().CreateGameObject("First");
    GameObject* second = E().CreateGameObject("Second");
    GameObject* child = E().CreateGameObject("Child");
    child->transform()->SetParent(second->transform());
    // First takes down Second in the middle of the unload, and Second takes down its own child in
    // turn. The unload therefore has to cope with objects vanishing that it was still going to
    // visit.
    first->AddComponent<DestroysOther>()->other = Ref<GameObject>(second);
    second->AddComponent<DestroysOther>()->other = Ref<GameObject>(child);
    E().UnloadNonPersistentScenes();
    EXPECT_TRUE(E().AllGameObjects(true).empty());
}
} // namespace

namespace {

class PlainComponent : public Component {};
class InheritsRecorder : public Recorder {};
class PrivateUpdate : public Component {
public:
    int updates = 0;

private:
    // Private here, but still called through the virtual in Component; a check that tries to name
    // the override from outside would miss it.
    void Update() override { ++updates; }
};
// An overload beside the inherited no-argument call (as the animator's Update(float)).
class OverloadsUpdate : public Component {
public:
    // Without the using line this overload would hide the inherited Update() from name lookup. The
    // class adds no override, so it must count as having none.
    void Update(float) {}
    using Component::Update;
};
// Two functions share the name here, so a plain &Class::Update would be ambiguous; the override
// still has to be found.
class OverridesAndOverloadsUpdate : public Component {
public:
    void Update() override {}
    void Update(float) {}
};

TEST_F(EngineCore, FramePassesCallEveryOverrideAndSkipOnlyTypesWithout) {
    // A type's mask decides which frame passes visit it, so a bit wrongly left out would silently
    // drop its calls.
    EXPECT_EQ(Component::FrameCallsOf<PlainComponent>(), 0);
    EXPECT_EQ(Component::FrameCallsOf<Recorder>(), kAllFrameCalls);
    EXPECT_EQ(Component::FrameCallsOf<InheritsRecorder>(), kAllFrameCalls) << "an inherited override";
    EXPECT_EQ(Component::FrameCallsOf<PrivateUpdate>() & kUpdateCall, kUpdateCall) << "out of reach counts";
    EXPECT_EQ(Component::FrameCallsOf<OverloadsUpdate>(), 0) << "an overload is no override";
    EXPECT_EQ(Component::FrameCallsOf<OverridesAndOverloadsUpdate>(), kUpdateCall);

    auto* hidden = E().CreateGameObject("hidden")->AddComponent<PrivateUpdate>();
    auto* inherited = E().CreateGameObject("inherited")->AddComponent<InheritsRecorder>();
    inherited->verbose = true;
    E().Step(1.f / 60.f);
    E().Step(1.f / 60.f);
    EXPECT_EQ(hidden->updates, 2);
    EXPECT_TRUE(Contains("inherited.Update"));
    EXPECT_TRUE(Contains("inherited.LateUpdate"));
}

TEST_F(EngineCore, StoppingAndCancellingReachOnlyTheOwnersMatchingRoutinesAndInvocations) {
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    std::vector<std::string> ticks;
    auto loop = [](std::vector<std::string>* t, std::string tag) -> Routine {
        for (;;) {
            co_await NextFrame{};
            t->push_back(tag);
        }
    };
    a->StartRoutine("walk", loop(&ticks, "a.walk"));
    RoutineHandle aLook = a->StartRoutine("look", loop(&ticks, "a.look"));
    a->StartRoutine("walk", loop(&ticks, "a.walk2"));
    b->StartRoutine("walk", loop(&ticks, "b.walk"));
    a->InvokeRepeating("Ping", 0.f, 0.1f);
    b->InvokeRepeating("Ping", 0.f, 0.1f);
    E().Step(0.1f);
    // Routines resume in the order they were started, across owners.
    EXPECT_EQ(ticks, (std::vector<std::string>{"a.walk", "a.look", "a.walk2", "b.walk"}));

    ticks.clear();
    a->StopRoutine("walk"); // both of A's, none of B's
    b->StopRoutine(aLook);  // another owner's handle stops nothing
    a->CancelInvoke();
    EXPECT_FALSE(a->IsInvoking());
    EXPECT_TRUE(b->IsInvoking("Ping"));
    g_log.clear();
    E().Step(0.1f);
    EXPECT_EQ(ticks, (std::vector<std::string>{"a.look", "b.walk"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"B.Ping"}));

    ticks.clear();
    a->StopRoutine(aLook);
    a->StartRoutine("walk", loop(&ticks, "a.again")); // starts after its earlier ones ended
    E().Step(0.1f);
    E().Step(0.1f);
    EXPECT_EQ(ticks, (std::vector<std::string>{"b.walk", "a.again", "b.walk", "a.again"}));
    a->StopAllRoutines();
    Component::Destroy(b);
    // This frame carries out the destruction at its end, and b's loop may still tick in it, so the
    // ticks are cleared before the frame that counts.
    E().Step(0.1f);
    ticks.clear();
    E().Step(0.1f);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(EngineCore, ComponentsChangedDuringAPassAreCalledFromTheRightFrameOn) {
    Recorder* first = Make("first");
    Recorder* second = Make("second");
    Recorder* third = Make("third");
    for (Recorder* r : {first, second, third}) r->verbose = true;
    E().Step(0.f);
    Recorder* added = nullptr;
    // Runs in the middle of the Update pass: the two later recorders are switched off before their
    // turn, and a new object is added behind them. None of the three may get an Update in this
    // frame.
    first->onUpdate = [&](Recorder* self) {
        second->SetEnabled(false);
        third->gameObject()->SetActive(false);
        added = E().CreateGameObject("added")->AddComponent<Recorder>();
        added->verbose = true;
        self->onUpdate = nullptr;
    };
    g_log.clear();
    E().Step(0.f);
    EXPECT_TRUE(Contains("first.Update"));
    EXPECT_FALSE(Contains("second.Update"));
    EXPECT_FALSE(Contains("third.Update"));
    EXPECT_FALSE(Contains("added.Update")) << "starts next frame";
    EXPECT_FALSE(Contains("second.LateUpdate"));
    EXPECT_FALSE(Contains("added.LateUpdate"));

    second->SetEnabled(true);
    third->gameObject()->SetActive(true);
    g_log.clear();
    E().Step(0.f);
    std::vector<std::string> updates;
    // The suffix starts with the dot, so LateUpdate and FixedUpdate lines do not match; OnEnable
    // and Start lines are left out as well.
    for (const std::string& line : g_log)
        if (line.ends_with(".Update")) updates.push_back(line);
    EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "second.Update", "third.Update", "added.Update"}))
        << "awake order";
}

TEST_F(EngineCore, ComponentsSwitchedOnDuringAPassAreCalledLaterInThatPass) {
    Recorder* first = Make("first");
    Recorder* second = Make("second");
    Recorder* third = Make("third");
    for (Recorder* r : {first, second, third}) r->verbose = true;
    // All three get their Start in this frame, so a later switch-on needs no Start of its own and
    // can be served in the same pass, unlike the newly created component above.
    E().Step(0.f);
    second->SetEnabled(false);
    third->gameObject()->SetActive(false);
    E().Step(0.f); // passes that had nothing to switch on
    // second and third come after first in the order, so their turn is still ahead when they are
    // switched on; they get this frame's Update as well as its LateUpdate.
    first->onUpdate = [&](Recorder* self) {
        second->SetEnabled(true);
        third->gameObject()->SetActive(true);
        self->onUpdate = nullptr;
    };
    g_log.clear();
    E().Step(0.f);
    std::vector<std::string> updates;
    for (const std::string& line : g_log)
        if (line.ends_with(".Update") || line.ends_with(".LateUpdate")) updates.push_back(line);
    EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "second.Update", "third.Update", "first.LateUpdate",
                                                 "second.LateUpdate", "third.LateUpdate"}));
}

} // namespace
