// The kit event hub: raises reach the enabled subscribers in order, nobody else.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/match/kv_EventHandler.h"

using namespace engine;

namespace {

// Shared by all listeners, so it records who heard a raise and in what order.
std::vector<std::string> g_heard;

// Hears the local kill while enabled, as the camp and progress controllers do.
class KillListener : public Component {
public:
    bool throws = false;
    // OnDisable passes the same object and method again, because that pair is what identifies the
    // subscription to remove.
    void OnEnable() override { kv_EventHandler::onLocalKill.Add({this, &KillListener::OnKill}); }
    void OnDisable() override { kv_EventHandler::onLocalKill.Remove({this, &KillListener::OnKill}); }
    void OnKill(const KillInfo& info) {
        g_heard.push_back(gameObject()->name + ":" + info.Killed + "/" + info.KillMethod);
        // Thrown after the entry is logged, so a failing listener still shows that it was reached.
        if (throws) throw std::runtime_error("listener failed");
    }
};

class EffectListener : public Component {
public:
    void OnEnable() override { kv_EventHandler::OnEffectChange.Add({this, &EffectListener::OnEffects}); }
    void OnDisable() override { kv_EventHandler::OnEffectChange.Remove({this, &EffectListener::OnEffects}); }
    void OnEffects(bool chrab, bool anti, bool bloom, bool ssao, bool blur) {
        // Each bool prints as 0 or 1, so the five flags become five digits in parameter order:
        // true, false, true, false, true gives "10101".
        g_heard.push_back(std::to_string(chrab) + std::to_string(anti) + std::to_string(bloom) + std::to_string(ssao) +
                          std::to_string(blur));
    }
};

class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Engine::Get().CreateScene("Hub", 0);
        g_heard.clear();
    }
    // The hub's events are static and outlive a test, so the listeners' world is torn down here
    // and not left for whichever test comes next.
    void TearDown() override { Engine::Reset(); }
    template <class T>
    T* Make(const std::string& name) {
        return CreateGameObject(name)->AddComponent<T>();
    }
    static KillInfo Kill() { return KillInfo{"Player", "Bot_3", "Arms", false}; }
};

TEST_F(HubTest, LocalKillReachesEnabledSubscribersInSubscriptionOrder) {
    kv_EventHandler::FireLocalKillEvent(Kill()); // nobody hears: nothing happens
    EXPECT_TRUE(g_heard.empty());

    Make<KillListener>("Camp");
    Make<KillListener>("Progress");
    kv_EventHandler::FireLocalKillEvent(Kill());
    EXPECT_EQ(g_heard, (std::vector<std::string>{"Camp:Bot_3/Arms", "Progress:Bot_3/Arms"}));
}

TEST_F(HubTest, DisabledAndDestroyedSubscribersHearNothing) {
    auto* disabled = Make<KillListener>("Disabled");
    auto* destroyed = Make<KillListener>("Destroyed");
    Make<KillListener>("Live");
    // Two ways to stop hearing: disabling runs OnDisable, and destroying takes the whole object
    // away. "Live" subscribed last, so its entry also shows that losing earlier subscribers does
    // not disturb later ones.
    disabled->SetEnabled(false);
    Engine::Get().DestroyImmediate(destroyed->gameObject());
    kv_EventHandler::FireLocalKillEvent(Kill());
    EXPECT_EQ(g_heard, std::vector<std::string>{"Live:Bot_3/Arms"});
}

TEST_F(HubTest, AThrowingSubscriberEndsThatRaise) {
    Make<KillListener>("First")->throws = true;
    Make<KillListener>("Second");
    // The exception passes out to whoever raised the event, and "Second" is not reached. Code that
    // raises a kill must therefore expect a listener's failure to surface there.
    EXPECT_THROW(kv_EventHandler::FireLocalKillEvent(Kill()), std::runtime_error);
    EXPECT_EQ(g_heard, std::vector<std::string>{"First:Bot_3/Arms"});
}

TEST_F(HubTest, BothRaiseNamesOfTheEffectChangeReachTheSameSubscribers) {
    Make<EffectListener>("Effects");
    // The two raises use opposite flags, so an argument stuck at one value would show in one of
    // the two strings. A single subscription hears both.
    kv_EventHandler::SetEffectChange(true, false, true, false, true);
    kv_EventHandler::PlayerLocalSpawnEvent(false, true, false, true, false);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"10101", "01010"}));
}

} // namespace
