/*
 * Exercises named events whose signals sit in static maps, one map per payload type. The tests
 * subscribe member functions or lambdas, dispatch by name and compare a shared log with the
 * expected calls. They also look into the map, where a name should exist only while something is
 * connected to it. Names are built from the running test's own name, so a dispatch cannot reach a
 * recorder left behind by a finished test.
 */
#include "framework/events/EventManager.h"

#include "engine/Debug.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velqo::Framework::Events;

namespace {

// A target the engine can destroy while it is still subscribed, which a plain Recorder cannot
// stand for.
class Listening : public engine::Component {
public:
    void OnEvent() {}
};

// Both recorders of a test write to the same log through this pointer, so the order between them
// is visible.
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void OnEvent() { log->push_back(name); }
    void OnNumber(int n) { log->push_back(name + ":" + std::to_string(n)); }
};

// The maps live for the whole run, so every test works on names of its own.
class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Debug::ClearCapture(); }
    // In SubscribingTwiceCallsOnce, for example, "twice" becomes
    // "SubscribingTwiceCallsOnce.twice".
    static std::string Name(const std::string& suffix) {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." + suffix;
    }
    std::vector<std::string> log;
    Recorder a{&log, "a"}, b{&log, "b"};
};

TEST_F(EventManagerTest, UnsubscribingTheLastCallbackDropsTheName) {
    const std::string name = Name("milestone");
    EventManager<>::Subscribe(name, &a, &Recorder::OnEvent);
    EventManager<>::Subscribe(name, &b, &Recorder::OnEvent);
    EventManager<>::Unsubscribe(name, &a, &Recorder::OnEvent);
    EventManager<>::Dispatch(name);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    ASSERT_TRUE(EventManager<>::eventMap().contains(name));

    EventManager<>::Unsubscribe(name, &b, &Recorder::OnEvent);
    EXPECT_FALSE(EventManager<>::eventMap().contains(name));

    // A name that was dropped can be used again, and starts with one connection and nothing left
    // over.
    EventManager<>::Subscribe(name, &a, &Recorder::OnEvent);
    // Must hold before the next line, as at() throws for a missing key.
    ASSERT_TRUE(EventManager<>::eventMap().contains(name));
    EXPECT_EQ(EventManager<>::eventMap().at(name)->GetNumberOfConnectedActions(), 1);
}

TEST_F(EventManagerTest, SubscribingTwiceCallsOnce) {
    const std::string name = Name("twice");
    EventManager<>::Subscribe(name, &a, &Recorder::OnEvent);
    // The same object and method arrive through the other overload; they count as the same
    // subscriber however the callback is built.
    EventManager<>::Subscribe(name, Callback<>(&a, &Recorder::OnEvent));
    EventManager<>::Dispatch(name);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(EventManagerTest, UnknownAndEmptiedNamesAreSilentNoOps) {
    const std::string name = Name("emptied");
    // Neither call may create an entry as a side effect of looking the name up.
    EventManager<>::Dispatch(Name("never"));
    EventManager<>::Unsubscribe(Name("never"), &a, &Recorder::OnEvent);
    EXPECT_FALSE(EventManager<>::eventMap().contains(Name("never")));

    // A lambda has no object and method to match on, so the token is what identifies it when
    // unsubscribing.
    const ListenerToken token = EventManager<>::Subscribe(name, [&] { log.push_back("lambda"); });
    EventManager<>::Unsubscribe(name, token);
    EventManager<>::Dispatch(name);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

TEST_F(EventManagerTest, NamesAreExactAndSeparatePerPayloadType) {
    const std::string name = Name("shared");
    EventManager<>::Subscribe(name, &a, &Recorder::OnEvent);
    EventManager<int>::Subscribe(name, &b, &Recorder::OnNumber);
    EventManager<std::string>::Subscribe(name, [&](const std::string& s) { log.push_back("text:" + s); });

    // Dispatched in a different order from the subscriptions, so the log shows that each call
    // reached its own payload type's map and nothing else.
    EventManager<int>::Dispatch(name, 3);
    EventManager<std::string>::Dispatch(name, "hi");
    EventManager<>::Dispatch(name);
    EventManager<>::Dispatch(Name("SHARED"));
    EXPECT_EQ(log, (std::vector<std::string>{"b:3", "text:hi", "a"}));

    EventManager<int>::Unsubscribe(name, &b, &Recorder::OnNumber);
    EXPECT_FALSE(EventManager<int>::eventMap().contains(name));
    EXPECT_TRUE(EventManager<>::eventMap().contains(name));
}

// The signal is dropped from the map mid-dispatch, and the dispatch still has a destroyed
// target to drop from it afterwards.
TEST_F(EventManagerTest, UnsubscribingEveryoneDuringDispatchFinishesTheDispatch) {
    const std::string name = Name("self");
    engine::Engine::Reset();
    auto* gone = engine::CreateGameObject("gone")->AddComponent<Listening>();
    EventManager<>::Subscribe(name, gone, &Listening::OnEvent);
    engine::Engine::Get().DestroyImmediate(gone->gameObject());
    // Declared ahead of the subscription because the lambda needs its own token, which exists only
    // once Subscribe has returned. Capturing by reference lets it read the value at dispatch time.
    ListenerToken first;
    first = EventManager<>::Subscribe(name, [&] {
        log.push_back("first");
        EventManager<>::Unsubscribe(name, first);
        EventManager<>::Unsubscribe(name, &a, &Recorder::OnEvent);
    });
    EventManager<>::Subscribe(name, &a, &Recorder::OnEvent);
    EventManager<>::Dispatch(name);
    // "a" is called although "first" has just unsubscribed it: a running dispatch finishes with
    // the callbacks it began with.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "a"}));
    EXPECT_FALSE(EventManager<>::eventMap().contains(name));
}

} // namespace
