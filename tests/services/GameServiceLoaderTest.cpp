/*
 * Checks how the loader works through its registered services: one at a time, passing over
 * disabled ones and stopping at the first failure. A test registers fakes, Start runs the loader's
 * routine on a host component, Answer fires the callback a fake has kept, and Frames lets the
 * routine move on. Service callbacks and the final completion append to the same results list, so
 * one comparison checks both the answers and their order.
 */
#include "services/PlatformGameServiceLoader.h"

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

using namespace Velqo::Framework::PlatformServices;

namespace {

// A game service that answers only when the test says so.
class FakeService : public IGameService {
public:
    FakeService(std::string name, bool enabled = true) : name_(std::move(name)), enabled_(enabled) {}
    std::string ClassName() const override { return name_; }
    bool IsServiceEnabled() override { return enabled_; }
    void Initialize(std::function<void(bool)> cb) override {
        ++initializeCalls;
        pending = std::move(cb);
    }
    // Needs an earlier Initialize: with no stored callback the call throws std::bad_function_call.
    void Answer(bool ok) {
        // Taken out of the member before it is called, so a callback that leads to another
        // Initialize can store a new one without it being wiped afterwards.
        auto cb = std::move(pending);
        pending = nullptr;
        cb(ok);
    }
    int initializeCalls = 0;
    std::function<void(bool)> pending;

private:
    std::string name_;
    bool enabled_;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        host = engine::CreateGameObject("host")->AddComponent<Probe>();
    }
    // An empty component, needed only because a routine has to be started on one.
    struct Probe : engine::Component {};
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    auto Make(const std::string& name, bool enabled = true) { return std::make_shared<FakeService>(name, enabled); }
    // Record("a") appends "a:T" for a true answer and "a:F" for a false one.
    PlatformGameServiceLoader::Callback Record(const std::string& tag) {
        return [this, tag](bool ok) { results.push_back(tag + (ok ? ":T" : ":F")); };
    }
    void Start() {
        // The first enabled service is initialized before this returns, so tests may call Answer
        // straight after Start without stepping a frame.
        host->StartRoutine(loader.StartSerivices([this](bool ok) { results.push_back(ok ? "done" : "done:F"); }));
    }
    Probe* host = nullptr;
    PlatformGameServiceLoader loader;
    std::vector<std::string> results;
};

TEST_F(LoaderTest, StartsServicesOneAtATimeInRegistrationOrder) {
    auto a = Make("A"), b = Make("B");
    loader.RegisterService(a, Record("a"));
    loader.RegisterService(b, Record("b"));
    Start();
    Frames(3);
    EXPECT_EQ(a->initializeCalls, 1);
    EXPECT_EQ(b->initializeCalls, 0); // waits for A
    a->Answer(true);
    Frames(2);
    EXPECT_EQ(b->initializeCalls, 1);
    b->Answer(true);
    Frames(2);
    EXPECT_EQ(results, (std::vector<std::string>{"a:T", "b:T", "done"}));
    // A finished run leaves no services registered.
    EXPECT_EQ(loader.Count(), 0u);
}

TEST_F(LoaderTest, ASecondRegistrationOfAServiceIsIgnored) {
    auto a = Make("A");
    loader.RegisterService(a, Record("first"));
    // The second callback is dropped together with the registration, so only "first:T" is
    // recorded.
    loader.RegisterService(a, Record("second"));
    Start();
    a->Answer(true);
    Frames(2);
    EXPECT_EQ(a->initializeCalls, 1);
    EXPECT_EQ(results, (std::vector<std::string>{"first:T", "done"}));
}

TEST_F(LoaderTest, ADisabledServiceIsSkippedWithAWarning) {
    auto off = Make("OffService", false), b = Make("B");
    loader.RegisterService(off, Record("off"));
    loader.RegisterService(b, Record("b"));
    Start();
    // The disabled service costs no frame: B has already started when Start returns. The skipped
    // service's callback is not called either, hence no "off" entry.
    EXPECT_EQ(off->initializeCalls, 0);
    EXPECT_EQ(b->initializeCalls, 1);
    b->Answer(true);
    Frames(2);
    EXPECT_EQ(results, (std::vector<std::string>{"b:T", "done"}));
    EXPECT_TRUE(engine::Debug::CapturedContains("GameService is not enabled, name - OffService",
                                                engine::LogType::Warning, false));
}

TEST_F(LoaderTest, AFailedServiceEndsTheSequenceWithoutCompletion) {
    auto a = Make("A"), b = Make("B");
    loader.RegisterService(a, Record("a"));
    loader.RegisterService(b, Record("b"));
    Start();
    a->Answer(false);
    Frames(5);
    EXPECT_EQ(b->initializeCalls, 0);
    // The failing service's own callback still gets its false, but the completion callback is not
    // called at all, not even with false.
    EXPECT_EQ(results, (std::vector<std::string>{"a:F"}));
}

TEST_F(LoaderTest, AnAnswerInsideTheCallStillCompletes) {
    // Answers before Initialize returns, so the loader must be ready for the answer before it
    // makes the call; otherwise it would wait forever.
    struct Instant : FakeService {
        using FakeService::FakeService;
        void Initialize(std::function<void(bool)> cb) override { cb(true); }
    };
    loader.RegisterService(std::make_shared<Instant>("I"), Record("i"));
    Start();
    Frames(2);
    EXPECT_EQ(results, (std::vector<std::string>{"i:T", "done"}));
}

} // namespace
