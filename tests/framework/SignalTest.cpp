/*
 * Pins down how callbacks are stored, compared and called by Signal and by GameEvent. Connect
 * turns a target and method, a lambda or a free function into a Callback and appends it unless an
 * equal one is there; Dispatch then walks the list in that order with the payload. The Listener
 * list and GameEvent subscriptions skip the duplicate test. Callbacks tied to engine objects end
 * with those objects. The handlers write to one log owned by the fixture, so comparing the log
 * checks who was called, how often and in which order.
 */
#include "framework/events/GameEvent.h"
#include "framework/events/Signal.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Velqo::Framework::Events;

namespace {

// Records calls as "<name>" or "<name>:<payload>" into a shared log.
struct Recorder {
    // Points to the fixture's log and is not owned, so all recorders of a test write into one
    // sequence.
    std::vector<std::string>* log;
    std::string name;
    void OnEvent() { log->push_back(name); }
    void OnFlag(bool flag) { log->push_back(name + ":" + (flag ? "true" : "false")); }
    void OnOther() { log->push_back(name + ".other"); }
    void OnPair(int n, const std::string& s) { log->push_back(name + ":" + std::to_string(n) + s); }
};

// A target that is an engine component, so the signal can tell when it has been destroyed. For a
// plain struct such as Recorder it has no means to know.
class Listening : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnEvent() { log->push_back(gameObject()->name); }
};

// A target whose handler's class is not the first base, so its pointer differs from the object's.
struct Padding {
    virtual ~Padding() = default;
    // Takes up room in front of the Handler part of Both, so that part starts at another address
    // than the object itself.
    int pad = 0;
};
struct Handler {
    virtual ~Handler() = default;
    std::vector<std::string>* log = nullptr;
    virtual void OnEvent() { log->push_back("handler"); }
};
// Logs another word than Handler does, which shows whether the override or the base method was
// called.
struct Both : Padding, Handler {
    void OnEvent() override { log->push_back("both"); }
};

// A free function has no target that could carry the log, so it finds it through this pointer.
std::vector<std::string>* g_freeLog = nullptr;
void FreeHandler() { g_freeLog->push_back("free"); }

class SignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // The fixture and its log are new for every test; without this the pointer would still
        // refer to the log of the test before.
        g_freeLog = &log;
    }
    Recorder Make(const std::string& name) { return Recorder{&log, name}; }
    std::vector<std::string> log;
};

TEST_F(SignalTest, ConnectingTheSameCallbackTwiceKeepsOne) {
    Signal<> signal;
    Recorder a = Make("a");
    signal.Connect(&a, &Recorder::OnEvent);
    // Built separately from the first, so the two can only match by comparing target and method.
    signal.Connect(Callback<>(&a, &Recorder::OnEvent)); // a fresh callback of the same pair
    signal.Dispatch();
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

// The three callbacks share a target or a method in pairs, but no two share both, so all are kept.
// Disconnecting one pair leaves the other method of the same target connected.
TEST_F(SignalTest, IdentityIsTargetAndMethod) {
    Signal<> signal;
    Recorder a = Make("a"), b = Make("b");
    signal.Connect(&a, &Recorder::OnEvent);
    signal.Connect(&b, &Recorder::OnEvent);
    signal.Connect(&a, &Recorder::OnOther);
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 3);
    signal.Disconnect(&a, &Recorder::OnEvent);
    signal.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a.other"}));
}

TEST_F(SignalTest, TargetReachedThroughAnotherBaseIsTheSameTarget) {
    Signal<> signal;
    Both both;
    both.log = &log;
    signal.Connect(&both, &Handler::OnEvent);
    // This pointer holds a different address than &both above. The signal still has to count one
    // callback, so it can't compare the addresses just as they were passed.
    signal.Connect(static_cast<Handler*>(&both), &Handler::OnEvent);
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 1);
    signal.Dispatch(); // virtual: the override runs
    signal.Disconnect(static_cast<Handler*>(&both), &Handler::OnEvent);
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"both"}));
}

TEST_F(SignalTest, DispatchPassesPayloadInConnectionOrder) {
    Signal<bool> flag;
    Signal<int, std::string> pair;
    Recorder a = Make("a"), b = Make("b");
    // b is connected before a, so the log shows connection order and not name order.
    flag.Connect(&b, &Recorder::OnFlag);
    flag.Connect(&a, &Recorder::OnFlag);
    pair.Connect(&a, &Recorder::OnPair);
    flag.Dispatch(true);
    pair.Dispatch(7, "x");
    EXPECT_EQ(log, (std::vector<std::string>{"b:true", "a:true", "a:7x"}));
}

TEST_F(SignalTest, DisconnectOfAbsentCallbacksAndEmptySignalsIsSilent) {
    Signal<> signal;
    Recorder a = Make("a"), b = Make("b");
    signal.Disconnect(&a, &Recorder::OnEvent);
    signal.Dispatch();
    signal.Connect(&a, &Recorder::OnEvent);
    signal.Disconnect(&b, &Recorder::OnEvent);
    // A default token belongs to no callback, so nothing is removed.
    signal.Disconnect(ListenerToken{});
    signal.Dispatch();
    signal.DisconnectAllListeners();
    signal.Dispatch();
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

// Listener gives direct access to the list. Adding a, b, a keeps all three, and Remove searches
// from the end, which leaves a, b. Removing the first match would leave b, a and change the order
// of the second dispatch.
TEST_F(SignalTest, ListenerAddsWithoutTheDuplicateTestAndRemovesTheLastOccurrence) {
    Signal<> signal;
    Recorder a = Make("a"), b = Make("b");
    signal.Listener.Add({&a, &Recorder::OnEvent});
    signal.Listener.Add({&b, &Recorder::OnEvent});
    signal.Listener.Add({&a, &Recorder::OnEvent});
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 3);
    signal.Dispatch();
    signal.Listener.Remove({&a, &Recorder::OnEvent});
    signal.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "a", "b"}));
}

// AddUnique leaves its argument alone and returns the resulting list: equal to the old one when
// the callback is already there, otherwise with the callback at the end.
TEST_F(SignalTest, AddUniqueAppendsOnlyWhatIsMissing) {
    Recorder a = Make("a"), b = Make("b");
    const Callback<> ca(&a, &Recorder::OnEvent), cb(&b, &Recorder::OnEvent);
    const Signal<>::List one{ca};
    EXPECT_EQ(Signal<>::AddUnique(one, Callback<>(&a, &Recorder::OnEvent)), one);
    EXPECT_EQ(Signal<>::AddUnique(one, cb), (Signal<>::List{ca, cb}));
}

TEST_F(SignalTest, LambdasAreDistinctAndRemovedByToken) {
    Signal<int> signal;
    auto first = signal.Connect([&](int n) { log.push_back("first" + std::to_string(n)); });
    auto second = signal.Connect([&](int n) { log.push_back("second" + std::to_string(n)); });
    // Two lambdas can't be compared for equality, so each connection gets its own identity, and
    // the token is the way to name it later.
    EXPECT_NE(first, second);
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 2);
    signal.Disconnect(first);
    signal.Dispatch(1);
    EXPECT_EQ(log, (std::vector<std::string>{"second1"}));
}

// Identity is given when a Callback is made from a lambda and is kept by its copies. Callback and
// copy therefore count as one, the third connection as another, and disconnecting the copy removes
// the original.
TEST_F(SignalTest, CopiesOfALambdaCallbackAreTheSameCallback) {
    Signal<> signal;
    Callback<> callback([&] { log.push_back("lambda"); });
    Callback<> copy = callback;
    signal.Connect(callback);
    signal.Connect(copy);
    signal.Connect([&] { log.push_back("lambda"); }); // same code, new callback
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 2);
    signal.Disconnect(copy);
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 1);
}

TEST_F(SignalTest, FreeFunctionsAreIdentifiedByAddress) {
    Signal<> signal;
    signal.Connect(&FreeHandler);
    // A function name turns into its own address, so this is the same callback as above and is not
    // added again.
    signal.Connect(FreeHandler);
    signal.Dispatch();
    signal.Disconnect(&FreeHandler);
    signal.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"free"}));
}

TEST_F(SignalTest, DispatchWalksTheListAsItWasWhenItBegan) {
    Signal<> signal;
    Recorder b = Make("b");
    // Declared before it is assigned because the lambda captures it by reference; by the time the
    // lambda runs, it holds the token.
    ListenerToken self;
    self = signal.Connect([&] {
        log.push_back("self");
        signal.Disconnect(self);
        signal.Disconnect(&b, &Recorder::OnEvent);
        signal.Connect([&] { log.push_back("late"); });
    });
    signal.Connect(&b, &Recorder::OnEvent);
    signal.Dispatch();
    // b was disconnected during the walk but still runs, and the callback added then does not.
    // Both changes show up in the next dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"self", "b"}));
    log.clear();
    signal.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST_F(SignalTest, CallbackOfADestroyedTargetIsSkippedAndDropped) {
    Signal<> signal;
    auto* gone = engine::CreateGameObject("gone")->AddComponent<Listening>();
    auto* kept = engine::CreateGameObject("kept")->AddComponent<Listening>();
    gone->log = kept->log = &log;
    signal.Connect(gone, &Listening::OnEvent);
    signal.Connect(kept, &Listening::OnEvent);
    // A lambda connected together with an object is tied to that object's life, although it
    // doesn't use the object itself.
    signal.Connect(gone->gameObject(), [&] { log.push_back("owned lambda"); });
    signal.Connect([&] { log.push_back("free lambda"); });

    engine::Destroy(gone->gameObject());
    signal.Dispatch(); // destruction happens at the end of the frame: still called
    EXPECT_EQ(log, (std::vector<std::string>{"gone", "kept", "owned lambda", "free lambda"}));
    // The frame step carries out the destruction. Of the four callbacks, the component's and the
    // owned lambda go with the object, which leaves two.
    engine::Engine::Get().Step(1.f / 60.f);

    log.clear();
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 2);
    signal.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"kept", "free lambda"}));
    // The list itself has also let go of the dead entries; they are not just skipped at each
    // dispatch.
    EXPECT_EQ(signal.Listener.Snapshot()->size(), 2u);
}

TEST_F(SignalTest, TargetDestroyedByAnEarlierCallbackIsNotCalled) {
    Signal<> signal;
    auto* victim = engine::CreateGameObject("victim")->AddComponent<Listening>();
    victim->log = &log;
    // Destroys the object at once, in the middle of the walk. A callback disconnected at this
    // point would still run, so whether a target is alive has to be tested just before its call,
    // not when the dispatch begins.
    signal.Connect([&] { engine::Engine::Get().DestroyImmediate(victim->gameObject()); });
    signal.Connect(victim, &Listening::OnEvent);
    signal.Dispatch();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(signal.GetNumberOfConnectedActions(), 1);
}

TEST_F(SignalTest, ExceptionStopsTheDispatchAndReachesTheDispatcher) {
    Signal<> signal;
    Recorder a = Make("a"), c = Make("c");
    signal.Connect(&a, &Recorder::OnEvent);
    signal.Connect([] { throw std::runtime_error("boom"); });
    signal.Connect(&c, &Recorder::OnEvent);
    // The exception leaves Dispatch: a has already run and c is never reached.
    EXPECT_THROW(signal.Dispatch(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

// ---------------------------------------------------------------- game events

struct WinEvent : GameEvent {
    std::string label = "win";
};

struct EventWatcher {
    std::vector<std::string>* log;
    std::string name;
    // The handler gets the base type and casts down without a check, which holds only because it
    // is subscribed to nothing but WinEvents.
    void OnComplete(GameEvent* e) { log->push_back(name + ":" + static_cast<WinEvent*>(e)->label); }
};

// Unlike Signal::Connect, Subscribe keeps duplicates, so a is called twice, at its two places in
// the order.
TEST_F(SignalTest, GameEventCallsEverySubscriptionWithItself) {
    WinEvent event;
    EventWatcher a{&log, "a"}, b{&log, "b"};
    event.Dispatch(); // nobody subscribed
    event.Subscribe(&a, &EventWatcher::OnComplete);
    event.Subscribe(&b, &EventWatcher::OnComplete);
    event.Subscribe(&a, &EventWatcher::OnComplete);
    event.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a:win", "b:win", "a:win"}));
}

TEST_F(SignalTest, GameEventUnSubscribeRemovesTheLastOccurrence) {
    WinEvent event;
    EventWatcher a{&log, "a"}, b{&log, "b"};
    event.Subscribe(&a, &EventWatcher::OnComplete);
    event.Subscribe(&b, &EventWatcher::OnComplete);
    event.Subscribe(&a, &EventWatcher::OnComplete);
    auto token = event.Subscribe([&](GameEvent*) { log.push_back("lambda"); });
    // The list is a, b, a, lambda. This takes out the second a, and the token takes out the
    // lambda, which leaves a, b.
    event.UnSubscribe(&a, &EventWatcher::OnComplete);
    event.UnSubscribe(token);
    event.Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a:win", "b:win"}));
}

} // namespace
