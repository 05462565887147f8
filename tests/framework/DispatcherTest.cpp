// The frame-update dispatcher and the kit behaviours' registration with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/match/kv_UpdateManager.h"

using namespace engine;

namespace {

// Every test behaviour appends to this one log, so comparing the whole vector checks the order of
// calls as well as who was called.
std::vector<std::string> g_calls;

class AllFour : public kv_UpdatableBehaviour {
    KV_UPDATABLE(AllFour)
public:
    std::function<void(AllFour*)> onUpdate;
    void OnUpdate() override {
        // The entry is written before the hook runs, so a behaviour that removes itself in its
        // hook still shows up for that pass.
        g_calls.push_back(gameObject()->name + ".update");
        if (onUpdate) onUpdate(this);
    }
    void OnFixedUpdate() override { g_calls.push_back(gameObject()->name + ".fixed"); }
    void OnLateUpdate() override { g_calls.push_back(gameObject()->name + ".late"); }
    void OnSlowUpdate() override { g_calls.push_back(gameObject()->name + ".slow"); }
};

class SlowOnly : public kv_UpdatableBehaviour {
    // This declaration keeps the class out of the other three lists; a class without it is listed
    // for all four, as Undeclared shows.
    KV_UPDATABLE(SlowOnly)
public:
    // Engine time of each slow update, so a test can measure the gaps between them.
    std::vector<float> at;
    void OnSlowUpdate() override { at.push_back(Time::time()); }
};

class UpdateOnly : public kv_UpdatableBehaviour {
    KV_UPDATABLE(UpdateOnly)
public:
    std::function<void(UpdateOnly*)> onUpdate;
    void OnUpdate() override {
        g_calls.push_back(gameObject()->name);
        if (onUpdate) onUpdate(this);
    }
};

// Overrides an update but does not declare it.
class Undeclared : public kv_UpdatableBehaviour {
public:
    void OnUpdate() override { g_calls.push_back("undeclared"); }
};

class DispatcherTest : public ::testing::Test {
protected:
    // The dispatcher must exist before a test makes its behaviours, because they register as they
    // are created and a dispatcher added later does not pick them up.
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        g_calls.clear();
        Engine::Get().CreateScene("Dispatch", 0);
        manager = CreateGameObject("Dispatcher")->AddComponent<kv_UpdateManager>();
        Frame(); // the dispatcher starts; nothing is dispatched before
    }
    template <class T>
    T* Make(const std::string& name) {
        return CreateGameObject(name)->AddComponent<T>();
    }
    // One frame of exactly one physics step.
    void Frame() { Engine::Get().Step(Time::fixedDeltaTime()); }
    // Counts entries instead of answering yes or no, so a double registration shows up as 2.
    static int Listed(const kv_UpdateManager::List& list, const kv_UpdatableBehaviour* b) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == b; }));
    }

    kv_UpdateManager* manager = nullptr;
};

TEST_F(DispatcherTest, BehavioursAreListedOnlyForTheUpdatesTheyOverride) {
    auto* all = Make<AllFour>("A");
    auto* slow = Make<SlowOnly>("S");
    EXPECT_TRUE(all->isRegister);
    EXPECT_EQ(manager->regularUpdateArrayCount(), 1);
    EXPECT_EQ(manager->fixedUpdateArrayCount(), 1);
    EXPECT_EQ(manager->lateUpdateArrayCount(), 1);
    EXPECT_EQ(manager->slowUpdateArrayCount(), 2);
    EXPECT_EQ(Listed(manager->regularArray(), slow), 0);
    EXPECT_EQ(Listed(manager->slowArray(), slow), 1);
}

TEST_F(DispatcherTest, OneFrameRunsFixedThenSlowThenUpdateThenLate) {
    // With no interval the slow pass is due in the very next frame, so a single Frame() shows all
    // four passes.
    manager->SlowUpdateTime = 0.f;
    Make<AllFour>("A");
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.fixed", "A.slow", "A.update", "A.late"}));
}

TEST_F(DispatcherTest, SlowUpdatesRunAtMostEverySlowUpdateTimeAndNeverPerFrame) {
    auto* slow = Make<SlowOnly>("S");
    // 2.2 s at 60 frames a second is about 132 frames, yet with half a second between slow updates
    // only four are expected. The small tolerance below absorbs float rounding in the summed time.
    Engine::Get().Run(2.2f, 1.f / 60.f);
    ASSERT_EQ(slow->at.size(), 4u);
    for (size_t i = 1; i < slow->at.size(); ++i) EXPECT_GE(slow->at[i] - slow->at[i - 1], 0.5f - 1e-4f);
}

TEST_F(DispatcherTest, ADisabledBehaviourStillListedGetsOnlyPhysicsAndLateUpdates) {
    manager->SlowUpdateTime = 0.f;
    auto* all = Make<AllFour>("A");
    // Disabling unregisters the behaviour, so it has to be put back by hand to get a listed but
    // disabled one. The slow and regular passes then skip it, while the fixed and late passes call
    // it regardless.
    all->SetEnabled(false);
    EXPECT_FALSE(all->isRegister);
    kv_UpdateManager::AddItem(all); // kit code may list it directly
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.fixed", "A.late"}));
}

TEST_F(DispatcherTest, DisablingAndReEnablingLeavesItListedOnce) {
    auto* all = Make<AllFour>("A");
    for (int i = 0; i < 2; ++i) {
        all->SetEnabled(false);
        all->SetEnabled(true);
    }
    // Switching the whole object off and on is a second route into unregistering and registering,
    // and must balance just like SetEnabled.
    all->gameObject()->SetActive(false);
    all->gameObject()->SetActive(true);
    // Zero would mean a lost registration, two would mean two calls per pass.
    for (const auto* list : {&manager->regularArray(), &manager->fixedArray(), &manager->lateArray(), &manager->slowArray()})
        EXPECT_EQ(Listed(*list, all), 1);
}

// Who changes the list during a pass, and who must still be called in that pass.
struct PassCase {
    const char* what;
    // An index into the four behaviours the test makes, which are named "0" to "3" after their
    // index.
    int actor;                     // whose OnUpdate acts
    int victim;                    // removed (-1: none)
    bool addsOne;                  // appends a new behaviour
    std::vector<std::string> pass; // called in that pass
    std::vector<std::string> next; // called in the next pass
};

// GoogleTest finds this by argument lookup and prints the case's description in place of its raw
// bytes.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

class DispatcherPassTest : public DispatcherTest, public ::testing::WithParamInterface<PassCase> {};

// The danger is a pass that walks by index. If "1" removes "0", the list shrinks from 0,1,2,3 to
// 1,2,3; an index stepping from 1 to 2 would then land on "3" and miss "2". Behaviours removed
// before their turn must not be called, and added ones are called in the same pass.
TEST_P(DispatcherPassTest, ListChangesDuringAPassSkipNobody) {
    const PassCase& c = GetParam();
    std::vector<UpdateOnly*> b;
    for (int i = 0; i < 4; ++i) b.push_back(Make<UpdateOnly>(std::to_string(i)));
    // The hook acts in the first pass only; otherwise the second frame would add another "new" and
    // spoil the expected list.
    bool acted = false;
    b[c.actor]->onUpdate = [&](UpdateOnly*) {
        if (acted) return;
        acted = true;
        // Disabling takes the victim off the list in mid-pass while its object stays alive.
        if (c.victim >= 0) b[c.victim]->SetEnabled(false);
        if (c.addsOne) Make<UpdateOnly>("new");
    };
    Frame();
    EXPECT_EQ(g_calls, c.pass) << c.what;
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, c.next) << c.what;
}

// In the last case one leaves and one joins, so the list has four entries before and after. A pass
// that noticed changes only by the count would go wrong there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatcherPassTest,
    ::testing::Values(PassCase{"first removes itself", 0, 0, false, {"0", "1", "2", "3"}, {"1", "2", "3"}},
                      PassCase{"second removes the first", 1, 0, false, {"0", "1", "2", "3"}, {"1", "2", "3"}},
                      PassCase{"second removes the third", 1, 2, false, {"0", "1", "3"}, {"0", "1", "3"}},
                      PassCase{"last removes itself", 3, 3, false, {"0", "1", "2", "3"}, {"0", "1", "2"}},
                      PassCase{"first adds one", 0, -1, true, {"0", "1", "2", "3", "new"}, {"0", "1", "2", "3", "new"}},
                      PassCase{"removes and adds", 1, 1, true, {"0", "1", "2", "3", "new"}, {"0", "2", "3", "new"}}),
    [](const ::testing::TestParamInfo<PassCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces of the description are replaced.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(DispatcherTest, WithoutADispatcherABehaviourStaysUnlistedUntilReEnabled) {
    Engine::Get().DestroyImmediate(manager->gameObject());
    auto* b = Make<UpdateOnly>("B");
    // The flag is set although no list holds the behaviour, so it cannot be read as proof of being
    // listed.
    EXPECT_TRUE(b->isRegister);
    manager = CreateGameObject("Late dispatcher")->AddComponent<kv_UpdateManager>();
    // This frame also lets the new dispatcher start, so the later frame can dispatch. Only the
    // disable and enable in between gets "B" listed.
    Frame();
    EXPECT_TRUE(g_calls.empty());
    b->SetEnabled(false);
    b->SetEnabled(true);
    Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"B"});
}

// Without a declaration the dispatcher cannot tell which updates matter, so it lists the behaviour
// everywhere. The frame still logs one entry, since OnUpdate is the only override.
TEST_F(DispatcherTest, AClassThatDoesNotDeclareItsUpdatesIsListedForAllFourWithAWarning) {
    auto* b = Make<Undeclared>("U");
    EXPECT_EQ(Listed(manager->regularArray(), b), 1);
    EXPECT_EQ(Listed(manager->slowArray(), b), 1);
    EXPECT_TRUE(Debug::CapturedContains("does not declare its updates", LogType::Warning, false));
    Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"undeclared"});
}

TEST_F(DispatcherTest, RemoveAndDestroy) {
    auto* b = Make<UpdateOnly>("B");
    // Taken before the call, because b must not be used once its object is destroyed; the
    // reference turns false when the object is gone.
    Ref<GameObject> object(b->gameObject());
    kv_UpdateManager::RemoveSpecificItemAndDestroyIt(b);
    // The list has to be empty at once, before another frame runs.
    EXPECT_EQ(manager->regularUpdateArrayCount(), 0);
    Frame();
    EXPECT_FALSE(object);
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
