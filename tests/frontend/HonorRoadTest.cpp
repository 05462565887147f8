// The honor road: its arithmetic (ratio, cap, the tutorial honor once), the road's geometry,
// the stored honor's text, and the screen's showing and collection loop on the shipped
// screen template, with grants that succeed and fail.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "frontend/honor/HonorRewardIcon.h"
#include "frontend/honor/HonorRoadManager.h"
#include "frontend/honor/HonorRoadSO.h"
#include "frontend/honor/HonorRoadWidget.h"
#include "frontend/honor/HonorTypes.h"
#include "frontend/honor/UI_RewardCollectScreen.h"
#include "support/SceneBuild.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace {

// The reward type is left at its default, which the road treats as soft currency: the screen tests
// below see these amounts sent as "DI".
PlayerReward Currency(int id, int amount) {
    PlayerReward r;
    r.honorRewardId = id;
    r.rewardValue = amount;
    r.itemName = "Diamonds";
    return r;
}

PlayerReward Skin(int id, int item, const std::string& name) {
    PlayerReward r;
    r.honorRewardId = id;
    r.storeProductId = item;
    r.rwardType = RewardType::SKIN_UNLOCK;
    r.itemName = name;
    return r;
}

// A node counts as a milestone exactly when a name is given, so the flag and the name cannot
// disagree.
HonorNode Node(float honor, std::vector<PlayerReward> rewards, const std::string& milestone = "") {
    HonorNode n;
    n.HonorValue = honor;
    n.rewards = std::move(rewards);
    n.isMilestone = !milestone.empty();
    n.milestoneName = milestone;
    return n;
}

// ---------------------------------------------------------------- arithmetic

TEST(HonorArithmetic, TheScoreIsWorthItsRatioUpToTheCapAndTheTutorialPaysOnce) {
    HonorRoadSO road; // ratio 0.025, cap 2000
    struct Case {
        const char* name;
        float previous, score;
        bool tutorial, rewarded;
        float expected;
    };
    // A normal level adds score times ratio: 100 + 4000 * 0.025 = 200, and 1990 + 25 is cut to
    // 2000. The tutorial adds a flat 25 and ignores the score, so 10 becomes 35; once rewarded it
    // adds nothing, not even for a score of 90000.
    const std::vector<Case> cases = {
        {"ratio", 100.f, 4000.f, false, false, 200.f},
        {"no score", 100.f, 0.f, false, false, 100.f},
        {"capped", 1990.f, 1000.f, false, false, 2000.f},
        {"at the cap", 2000.f, 400.f, false, false, 2000.f},
        {"tutorial first time, whatever the score", 0.f, 90000.f, true, false, 25.f},
        {"tutorial first time, no score", 10.f, 0.f, true, false, 35.f},
        {"tutorial again", 25.f, 90000.f, true, true, 25.f},
        {"tutorial near the cap", 1990.f, 0.f, true, false, 2000.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(road.HonorAfterLevel(c.previous, c.score, c.tutorial, c.rewarded), c.expected) << c.name;
    // The gain the analytics hear for score 1000 at 1990: 10.
    EXPECT_EQ(static_cast<int>(std::trunc(road.HonorAfterLevel(1990.f, 1000.f, false, false) - 1990.f)), 10);
}

TEST(HonorRoadGeometry, MarkersSitAt390PerRewardLess100) {
    HonorRoadSO road;
    road.honorNodes = {Node(100, {Currency(1, 5), Currency(2, 5)}), Node(200, {Currency(3, 5)}),
                       Node(300, {Currency(4, 5), Currency(5, 5), Currency(6, 5)})};
    // A marker stands at the running count of rewards times 390, less 100. The counts here are 2,
    // 3 and 6, which gives 780 - 100 = 680, 1170 - 100 = 1070 and 2340 - 100 = 2240.
    EXPECT_EQ(road.NodePositions(), (std::vector<int>{680, 1070, 2240}));
}

TEST(HonorRoadGeometry, AnHonorIsPlacedBetweenItsNodesAndClampedAtTheEdges) {
    HonorRoadSO road;
    road.MaxHonorValue = 2000.f;
    road.honorNodes = {Node(100, {Currency(1, 5), Currency(2, 5)}), Node(200, {Currency(3, 5)}),
                       Node(300, {Currency(4, 5), Currency(5, 5), Currency(6, 5)})};
    const std::vector<int> xs = road.NodePositions();
    // The strip ends exactly at the last marker here, so any honor from 300 upwards stays at 2240.
    const float width = 2240.f;
    struct Case {
        float honor;
        int reached;
        float at;
    };
    // Between two nodes the place is interpolated: 50 is half way to the first marker, 680 / 2 =
    // 340, and 150 is half way from 680 to 1070, which is 875. Before the first node the index of
    // the last one reached is -1. Meeting a node's honor exactly counts as reaching it.
    const std::vector<Case> cases = {
        {0.f, -1, 0.f},     {50.f, -1, 340.f},   {100.f, 0, 680.f},   {150.f, 0, 875.f},
        {200.f, 1, 1070.f}, {300.f, 2, 2240.f},  {2000.f, 2, 2240.f}, {5000.f, 2, 2240.f},
    };
    for (const Case& c : cases) {
        const RoadPlace place = PlaceOnRoad(road, xs, width, c.honor);
        EXPECT_EQ(place.lastReached, c.reached) << c.honor;
        EXPECT_FLOAT_EQ(place.position, c.at) << c.honor;
    }
    // Past the last node the strip runs on to the slider's end at the cap.
    EXPECT_FLOAT_EQ(PlaceOnRoad(road, xs, 3240.f, 1150.f).position, 2240.f + 1000.f * 850.f / 1700.f);

    // An empty road, a first node at 0, a last node at the cap: finite places.
    EXPECT_FLOAT_EQ(PlaceOnRoad(HonorRoadSO{}, {}, 0.f, 50.f).position, 0.f);
    HonorRoadSO edge;
    edge.MaxHonorValue = 100.f;
    // Both end stretches have no length in honor: there is nothing before a node at 0 and nothing
    // after a node at the cap. Interpolating over them would divide by zero, which the finite
    // check below would catch.
    edge.honorNodes = {Node(0, {Currency(1, 5)}), Node(100, {Currency(2, 5)})};
    const std::vector<int> exs = edge.NodePositions();
    for (float h : {0.f, 50.f, 100.f}) {
        const RoadPlace place = PlaceOnRoad(edge, exs, 680.f, h);
        EXPECT_TRUE(std::isfinite(place.position)) << h;
        // The first node asks for 0 honor, so it is reached from the start and the index is never
        // -1.
        EXPECT_GE(place.lastReached, 0) << h;
    }
    EXPECT_FLOAT_EQ(PlaceOnRoad(edge, exs, 680.f, 100.f).position, 680.f);
}

TEST(HonorRoadGeometry, TheMilestoneIsTheLastOneReached) {
    HonorRoadSO road;
    // Nodes without a name do not end a milestone: at 799 the node at 500 has been passed, yet
    // "BRAWLER" still holds until 800.
    road.honorNodes = {Node(100, {}), Node(250, {}, "BRAWLER"), Node(500, {}), Node(800, {}, "VETERAN")};
    EXPECT_EQ(road.GetMilestoneNameForHonor(0.f), "");
    EXPECT_EQ(road.GetMilestoneNameForHonor(250.f), "BRAWLER");
    EXPECT_EQ(road.GetMilestoneNameForHonor(799.f), "BRAWLER");
    EXPECT_EQ(road.GetMilestoneNameForHonor(2000.f), "VETERAN");
}

TEST(HonorRoadAsset, TheShippedRoadIsUsableAndABadOneIsRefused) {
    engine::Engine::Reset();
    // The honor types are registered after the reset and before the asset is loaded.
    RegisterHonorTypes();
    const auto shipped = HonorRoadSO::Load(HonorRoadSO::AssetName);
    ASSERT_NE(shipped, nullptr);
    EXPECT_TRUE(shipped->Problems().empty());
    EXPECT_FALSE(shipped->honorNodes.empty());
    struct Case {
        const char* name;
        HonorRoadSO road;
        size_t problems;
    };
    HonorRoadSO negative, descending, badCap;
    negative.honorNodes = {Node(-5, {})};
    descending.honorNodes = {Node(100, {}), Node(50, {})};
    badCap.MaxHonorValue = std::numeric_limits<float>::infinity();
    // The infinite cap and the negative ratio are reported separately, so this road counts two
    // problems where the others count one.
    badCap.HonorToScoreratio = -1.f;
    for (const Case& c : {Case{"negative node", negative, 1}, Case{"descending", descending, 1}, Case{"cap and ratio", badCap, 2}})
        EXPECT_EQ(c.road.Problems().size(), c.problems) << c.name;
}

TEST(HonorText, IsWrittenInvariantAndReadInvariantFirst) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // An empty text means no honor yet and reads as 0. Text that is not wholly a finite number of
    // 0 or more gives no value, which covers the decimal comma, a trailing space, and "1e999",
    // which is too large for a float.
    const std::vector<Case> cases = {
        {"", 0.f},          {"0", 0.f},          {"25", 25.f},       {"12.5", 12.5f},   {"1e3", 1000.f},
        {"-3", std::nullopt}, {"abc", std::nullopt}, {"12,5", std::nullopt}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"1e999", std::nullopt}, {"25 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHonorText(c.text), c.value) << '"' << c.text << '"';
    // Writing and reading back must return the identical float, so the comparison is exact. Values
    // such as 0.1 and 1999.975 have no exact binary form and would show a text with too few
    // digits.
    for (float honor : {0.f, 25.f, 12.5f, 0.1f, 1999.975f, 2000.f}) EXPECT_EQ(ParseHonorText(HonorText(honor)), honor);
    EXPECT_EQ(HonorText(12.5f), "12.5");
    EXPECT_EQ(HonorText(25.f), "25");
}

// ---------------------------------------------------------------- the screen

class FakeUserData : public ps::IUserDataService {
public:
    // The map is open to the tests, which plant stored values in it and read back what the screen
    // has written.
    std::map<std::string, std::string> data;
    std::string ClassName() const override { return "FakeUserData"; }
    bool IsServiceEnabled() override { return true; }
    // The answer comes at once, inside the call, so nothing has to wait for this service.
    void Initialize(std::function<void(bool)> done) override { done(true); }
    void SetUserData(const std::string& key, const std::string& value) override { data[key] = value; }
    // A missing key reads as an empty string, so a test that has to tell the two apart asks the
    // map itself.
    std::string GetUserData(const std::string& key) override {
        auto it = data.find(key);
        return it == data.end() ? std::string() : it->second;
    }
    // The callback is dropped, so code that waits for refreshed data from this fake would wait for
    // ever.
    void FetchUpdatedUserDataAndCall(const std::string&, std::function<void(const std::string&)>) override {}
};

// Records grants and never answers them.
class FakeCurrency : public ps::ICurrencyService {
public:
    // Grants are noted in one list and never added to the balances, which stay empty. A test
    // therefore checks what was sent, not what arrived.
    std::vector<ps::Currency> given, balances;
    Velqo::Framework::Events::Signal<bool> initialised;
    Velqo::Framework::Events::Signal<> updated;
    std::string ClassName() const override { return "FakeCurrency"; }
    void Initialize() override {}
    Velqo::Framework::Events::Signal<bool>& GetOnInitialisedCallback() override { return initialised; }
    Velqo::Framework::Events::Signal<>& GetOnCurrencyUpdatedCallback() override { return updated; }
    std::vector<ps::Currency>& GetCurrentCurrencies() override { return balances; }
    void GiveCurrencyToUser(const ps::Currency& c) override { given.push_back(c); }
};

class HonorScreen : public hudtest::HudFixture {
protected:
    // The tests fill the road's nodes before they call this, since the manager gets the road here
    // and a frame is run at the end. The scene's name matters: "Level_Tutorial" makes the manager
    // pay the tutorial honor instead of the score's worth.
    void Open(const std::string& sceneName) {
        RegisterHonorTypes();
        engine::Engine::Get().CreateScene(sceneName, 0);
        Build(R"({"objects": [{"template": "HonorRoadUI"}]})");
        manager = engine::FindObjectOfType<HonorRoadManager>(true);
        ASSERT_NE(manager, nullptr);
        screen = manager->rewardScreen.get();
        ASSERT_NE(screen, nullptr);
        manager->road = road;
        // The manager and the reward screen share one store of user data, so a reward marked by
        // one is seen by the other. The fakes go in before the first frame is stepped.
        manager->userDataService = screen->userDataService = userData;
        screen->currencyService = currency;
        Frames(1);
    }
    bool Shown(const engine::GameObject* go) const { return go && go->activeInHierarchy(); }
    bool RewardScreenUp() const { return Shown(screen->gameObject()); }
    bool ContinueUp() const { return Shown(manager->continueButton.get()); }
    // Steps until a reward screen or the continue button shows; the names of the rewards shown,
    // each closed with its back button once that shows.
    std::vector<std::string> CollectAll() {
        std::vector<std::string> shown;
        // The bound ends the loop if the road keeps offering the same reward, so such a fault
        // shows as a wrong list of names and not as a hanging test.
        for (int guard = 0; guard < 20; ++guard) {
            RunUntil([&] { return RewardScreenUp() || ContinueUp(); }, 30.f);
            // With no reward screen up, either the road has come to its continue button or the
            // wait ran out. The tests check the button themselves where it matters.
            if (!RewardScreenUp()) break;
            shown.push_back(screen->nameText->text);
            EXPECT_TRUE(Shown(screen->backButton.get())) << "the back button shows for " << shown.back();
            // The screen is closed by calling its handler by name, and the next round waits for
            // whatever the road shows after it.
            manager->CallMethod("OnCloseRewardScreen");
        }
        return shown;
    }
    RewardState StateOf(int honorRewardId) const {
        for (const RewardRef& r : manager->rewards)
            if (r.honorRewardId == honorRewardId && r.tile) return r.tile->rewardState;
        // ADD_FAILURE marks the test as failed but does not leave the function, so a state still
        // has to be returned.
        ADD_FAILURE() << "no tile " << honorRewardId;
        return RewardState::Locked;
    }

    // gtest builds a new fixture for each test, so nodes, stored data and recorded grants do not
    // carry over.
    std::shared_ptr<HonorRoadSO> road = std::make_shared<HonorRoadSO>();
    std::shared_ptr<FakeUserData> userData = std::make_shared<FakeUserData>();
    std::shared_ptr<FakeCurrency> currency = std::make_shared<FakeCurrency>();
    HonorRoadManager* manager = nullptr;
    UI_RewardCollectScreen* screen = nullptr;
};

TEST_F(HonorScreen, ALevelAddsItsHonorAndCollectsEveryReadyRewardOneAfterAnother) {
    // The stored 5 and the level's 25 make 30 honor, which reaches the nodes at 10 and 20 but not
    // the one at 1000. Reward 4 therefore has to stay locked.
    road->honorNodes = {Node(10, {Currency(1, 20), Skin(2, 999, "Unknown Axe")}), Node(20, {Currency(3, 50)}),
                        Node(1000, {Currency(4, 90)})};
    Open("Level_Test");
    userData->data["PLAYER_HONOR_VALUE"] = "5";
    manager->AddUpScoreAndShowUI(1000.f); // 5 + 25
    // The new honor is stored before the road has moved at all, while the text on screen still
    // shows the old value. Leaving during the animation would not lose the gain.
    EXPECT_EQ(userData->data["PLAYER_HONOR_VALUE"], "30");
    EXPECT_TRUE(Shown(manager->visibilityLayer.get()));
    EXPECT_FALSE(ContinueUp());
    EXPECT_FALSE(Shown(manager->partnerButton.get())) << "no partner button after a level";
    EXPECT_EQ(manager->honorText->text, "5") << "the road starts at the old honor";
    EXPECT_EQ(StateOf(1), RewardState::Locked);

    // Real time drives the road: a frozen game still shows it.
    engine::Time::SetTimeScale(0.f);
    const std::vector<std::string> shown = CollectAll();
    EXPECT_EQ(shown, (std::vector<std::string>{"Diamonds", "Unknown Axe", "Diamonds"}))
        << "both rewards of one node, the second after the first screen's back button, then the next node";
    EXPECT_TRUE(ContinueUp()) << "continue shows when nothing untried is left";
    EXPECT_EQ(manager->honorText->text, "30");
    // Two grants for three rewards shown: the skin does not go through the currency service.
    ASSERT_EQ(currency->given.size(), 2u);
    EXPECT_EQ(currency->given[0].Type, "DI");
    EXPECT_EQ(currency->given[0].Value, 20);
    EXPECT_EQ(currency->given[1].Value, 50);
    // Currency is marked collected as soon as it is sent (the fake never answers); the skin
    // that could not be granted stays to collect, skipped for this showing.
    EXPECT_EQ(userData->data["HNR_1_IsCollected"], "true");
    EXPECT_EQ(userData->data["HNR_3_IsCollected"], "true");
    // The key itself is looked for, because the fake would read a missing one as an empty string.
    EXPECT_EQ(userData->data.count("HNR_2_IsCollected"), 0u);
    EXPECT_EQ(StateOf(1), RewardState::Collected);
    EXPECT_EQ(StateOf(2), RewardState::ReadyToCollect);
    EXPECT_EQ(StateOf(4), RewardState::Locked);
    EXPECT_TRUE(engine::Debug::CapturedContains("is not in the catalogue", engine::LogType::Error, false));
}

TEST_F(HonorScreen, TheTrainingLevelGivesItsHonorOnceAndContinuesToTheCampaign) {
    // The node sits exactly at the tutorial's 25 honor, so the reward also shows that a node is
    // reached by an equal value.
    road->honorNodes = {Node(25, {Currency(1, 20)})};
    Open("Level_Tutorial");
    // By the ratio this score would be worth 40000 * 0.025 = 1000 honor, so a stored 25 shows that
    // the tutorial's flat amount was used.
    manager->AddUpScoreAndShowUI(40000.f);
    EXPECT_EQ(userData->data["PLAYER_HONOR_VALUE"], "25");
    EXPECT_EQ(userData->data["TUTORIAL_REWARD_COLLECTED"], "true");
    EXPECT_EQ(CollectAll(), std::vector<std::string>{"Diamonds"});
    // The second visit finds the flag stored by the first, so neither the flat amount nor the
    // score adds anything.
    manager->AddUpScoreAndShowUI(40000.f);
    EXPECT_EQ(userData->data["PLAYER_HONOR_VALUE"], "25") << "no tutorial honor a second time";
    EXPECT_TRUE(CollectAll().empty()) << "the collected reward is not offered again";
    EXPECT_TRUE(ContinueUp());
}

TEST_F(HonorScreen, FromTheMenuTheRoadOnlyShowsAndContinueOnlyClosesIt) {
    road->honorNodes = {Node(100, {Currency(1, 20)}, "BRAWLER")};
    Open("Level_Test");
    userData->data["PLAYER_HONOR_VALUE"] = "150";
    // The stored honor passes the node at 100, so without this mark the reward would be ready and
    // its screen would open.
    userData->data["HNR_1_IsCollected"] = "true";
    manager->ShowHonorRoadUI();
    EXPECT_EQ(manager->continueLabel->text, "BASE");
    EXPECT_FALSE(manager->isWithinRoom);
    EXPECT_TRUE(CollectAll().empty());
    EXPECT_EQ(userData->data["PLAYER_HONOR_VALUE"], "150") << "nothing is added";
    EXPECT_EQ(StateOf(1), RewardState::Collected);
    manager->CallMethod("OnContinueClick");
    EXPECT_FALSE(Shown(manager->visibilityLayer.get()));
    // A scene load may take effect on a later frame, so a few are stepped before the name is
    // checked.
    Frames(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level_Test") << "no scene is loaded";
}

TEST_F(HonorScreen, AStoredHonorThatIsNoNumberCountsAsNothing) {
    road->honorNodes = {Node(100, {Currency(1, 20)})};
    Open("Level_Test");
    // These are texts that ParseHonorText gives no value for. The manager turns that into 0 so
    // that the road can still be shown.
    for (const char* stored : {"lots", "-40", "1e999"}) {
        userData->data["PLAYER_HONOR_VALUE"] = stored;
        EXPECT_EQ(manager->GetHonorValueFromUserData(), 0.f) << stored;
    }
    userData->data["PLAYER_HONOR_VALUE"] = "99999";
    EXPECT_EQ(manager->GetHonorValueFromUserData(), 2000.f) << "never above the cap";
}

TEST_F(HonorScreen, TheMenuWidgetShowsTheHonorAndItsMilestone) {
    road->honorNodes = {Node(100, {}, "BRAWLER"), Node(500, {}, "VETERAN")};
    Open("Level_Test");
    // The widget is built inactive so that it can be given its user data before it is first
    // enabled.
    Build(R"({"objects": [{"name": "Widget", "active": false, "components": [{"type": "HonorRoadWidget",
             "honorText": {"ref": "Widget/Honor"}, "milestoneText": {"ref": "Widget/Milestone"}, "honorBar": {"ref": "Widget/Bar"}}],
             "children": [{"name": "Honor", "components": [{"type": "Text"}]}, {"name": "Milestone", "components": [{"type": "Text"}]},
                          {"name": "Bar", "components": [{"type": "Slider"}]}]}]})");
    auto* widget = engine::FindObjectOfType<HonorRoadWidget>(true);
    widget->userDataService = userData;
    widget->gameObject()->SetActive(true);
    Frames(1);
    // Nothing is stored yet, which reads as 0 honor and lies below the first milestone, so the
    // milestone text is empty.
    EXPECT_EQ(widget->honorText->text, "0");
    EXPECT_EQ(widget->milestoneText->text, "");
    EXPECT_EQ(widget->honorBar->maxValue, 2000.f);
    userData->data["PLAYER_HONOR_VALUE"] = "320.5";
    // The widget takes up the stored honor when it is enabled, so it is switched off and on to see
    // the new value. The texts are right straight away, with no frame in between.
    widget->gameObject()->SetActive(false);
    widget->gameObject()->SetActive(true);
    EXPECT_EQ(widget->honorText->text, "320.5");
    // 320.5 lies between the milestones at 100 and 500, so the lower one is shown.
    EXPECT_EQ(widget->milestoneText->text, "BRAWLER");
    EXPECT_FLOAT_EQ(widget->honorBar->value(), 320.5f);
}

} // namespace
