// Rewarded video ads from the ad manager down to the mediation client stand-in and the
// embedded back end's placements: made after the login, availability from the kept
// placement's views, rewards granted by the back end and reported to analytics.
#include <fstream>

#include "ServiceTestSupport.h"
#include "engine/GameObject.h"
#include "services/AdManager.h"
#include "services/BackendManager.h"
#include "services/PlatformServiceEvents.h"
#include "services/PlatformServices.h"

using namespace Velqo::Framework::PlatformServices;
using platform::ads::MediationClient;
using platform::backend::Call;
using platform::backend::Fault;
namespace fs = std::filesystem;

namespace {

// Puts the facade and the ad manager on one object and writes the signals a test cares about into
// one log, so that their order relative to each other can be compared. Nothing is signed in until
// a test calls SignIn or Initialize.
class RewardedAdsTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        auto* go = engine::CreateGameObject("PlatformServices");
        facade = go->AddComponent<PlatformServices>();
        ads = go->AddComponent<AdManager>();
        ads->VideoADRewardAwarded.Connect([this] { log.push_back("awarded"); });
        ads->AdAvailablilityChanged.Connect([this] { log.push_back("availability"); });
        // The token is a member declared after log, so it is destroyed before the vector its
        // listener writes to.
        rereads = CurrencyUpdatedSignal::OnCurrencyUpdated.Connect([this] { log.push_back("balances re-read"); });
    }
    // Signs in and waits for the services and the video to be up.
    void SignIn() {
        facade->Initialize();
        // Waits for both conditions, as the video can become available on a different frame from
        // the services. A test in which the placements fail cannot use this helper, because the
        // video would never be available.
        ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0 && ads->IsVideoAwardAvailable(); }));
        // Signals raised during the sign-in are dropped, so that tests can compare the whole log
        // with what they caused themselves.
        log.clear();
    }
    // Asks the back end directly instead of the game's cached balances. Gives -1 when the currency
    // is not in the answer or the call fails.
    int Balance(const std::string& code) {
        int balance = -1;
        backend->GetUserInventory({}, [&](const platform::backend::GetUserInventoryResult& r) {
            for (auto& [c, v] : r.VirtualCurrency) if (c == code) balance = v;
        }, nullptr);
        // The callback writes to a local variable by reference, so the answer has to arrive in
        // this frame, before the function returns.
        Frames(1);
        return balance;
    }
    // Turns each currency event into one line, such as "c_gold_in src_name=Ad gold=25", with the
    // parameters in the order they were sent. Other analytics events are left out.
    std::vector<std::string> GoldInEvents() {
        std::vector<std::string> out;
        for (const auto& e : platform::analytics::AnalyticsClient::Get().events)
            if (e.name == "c_gold_in" || e.name == "c_silver_in") {
                std::string line = e.name;
                for (const auto& p : e.parameters) line += " " + p.name + "=" + p.value;
                out.push_back(line);
            }
        return out;
    }
    // Dereferences without a check, so it may be called only once videoAward has been made, and
    // only while it is the mediation class.
    MediationVideoRewardAd& Video() { return *std::dynamic_pointer_cast<MediationVideoRewardAd>(ads->videoAward); }

    services_test::MilestoneCounter servicesUp{PlatformServiceEvents::GAME_SERVICES_INITIALIZED};
    PlatformServices* facade = nullptr;
    AdManager* ads = nullptr;
    std::vector<std::string> log;
    Velqo::Framework::Events::ListenerToken rereads;
};

// Before the login every call on the manager has to be harmless: unavailable, a reward of zero,
// and no call to the mediation client. The second half shows the same manager filled in after it.
TEST_F(RewardedAdsTest, TheVideoIsMadeAfterTheLoginAndIsUnavailableBefore) {
    engine::Engine::Get().Step(1.f / 60.f); // the manager starts before the facade signs in
    EXPECT_FALSE(ads->IsVideoAwardAvailable());
    EXPECT_EQ(ads->GetVideoAdReward("MAIN_MENU_STORE").RewardValue, 0.f);
    ads->PlayVideoAd("");
    EXPECT_TRUE(MediationClient::Get().calls.empty());
    EXPECT_EQ(ads->adService, nullptr);
    SignIn();
    ASSERT_NE(ads->videoAward, nullptr);
    EXPECT_EQ(MediationClient::Get().appKey(), MediationAdService::ApplicationKey);
    ASSERT_TRUE(Video().backendVideoAdPlacement);
    EXPECT_EQ(Video().backendVideoAdPlacement->PlacementName, "MAIN_MENU_STORE");
    // The number of views comes from the back end's default data;
    // AWatchedVideoIsReportedRewardedByTheBackEndAndCountedOff relies on it going from 5 to 4.
    EXPECT_EQ(Video().backendVideoAdPlacement->PlacementViewsRemaining, 5);
    const AdReward info = ads->GetVideoAdReward("MAIN_MENU_STORE");
    EXPECT_EQ(info.Id, "MAIN_MENU_STORE");
    EXPECT_EQ(info.RewardType, "Coins");
    EXPECT_EQ(info.RewardValue, 25.f);
    // The offer carries no data; the description arrives only with a reward that was granted.
    EXPECT_FALSE(info.Data);
}

// Changes the kept placement in place rather than through the back end, so each row tests the
// availability rule alone.
TEST_F(RewardedAdsTest, AvailabilityNeedsALoadedVideoAndViewsLeftOnTheKeptPlacement) {
    SignIn();
    struct Case {
        const char* what;
        std::optional<int> views;
        bool keep;
        bool expected;
    };
    // An absent limit counts as unavailable, the same as zero. The row that drops the placement
    // has to stay last, because a later row with keep set would write through an empty placement.
    const std::vector<Case> cases{{"views left", 3, true, true},
                                  {"no views left", 0, true, false},
                                  {"no limit given", std::nullopt, true, false},
                                  {"no placement kept", 3, false, false}};
    for (const Case& c : cases) {
        // Set again for each row, so that the placement alone decides the result.
        Video().isAdAvailable = true;
        if (c.keep) {
            Video().backendVideoAdPlacement->PlacementViewsRemaining = c.views;
        } else {
            Video().backendVideoAdPlacement.reset();
        }
        EXPECT_EQ(ads->IsVideoAwardAvailable(), c.expected) << c.what;
    }
    // The client's change to unavailable is heard whatever the placement says, and passed on.
    MediationClient::Get().SetVideosLeft(0);
    Frames(1);
    // Exactly one entry: the direct changes in the loop raise no signal, and the client's change
    // raises one.
    EXPECT_EQ(log, std::vector<std::string>{"availability"});
    EXPECT_FALSE(Video().isAdAvailable);
}

// Follows one video through all its parties: activity reports, the reward from the back end, the
// analytics event, the player's balance and the views left.
TEST_F(RewardedAdsTest, AWatchedVideoIsReportedRewardedByTheBackEndAndCountedOff) {
    SignIn();
    const int coins = Balance("CO");
    std::vector<AdReward> rewards;
    ads->videoAward->GetAdRewardCallback().Connect([&](AdReward r) { rewards.push_back(r); });
    // The player also clicks on the ad. The five activities expected below include no entry for
    // it.
    MediationClient::Get().clickNextShow = true;
    ads->PlayVideoAd("");
    EXPECT_EQ(MediationClient::Get().calls.back(), "ShowRewardedVideo(DefaultRewardedVideo)");
    ASSERT_TRUE(FramesUntil([&] { return backend->AdActivities().size() == 5; }));
    // Lets the calls that follow the reports finish, and would reveal a sixth report.
    Frames(3);
    EXPECT_EQ(backend->AdActivities(),
              (std::vector<std::string>{"Opened A1F3C2 R-CO-25", "Start A1F3C2 R-CO-25", "End A1F3C2 R-CO-25",
                                        "Rewarded A1F3C2 R-CO-25", "Closed A1F3C2 R-CO-25"}));
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].Id, "MAIN_MENU_STORE");
    // A granted reward carries the currency code "CO", whereas the offer read through
    // GetVideoAdReward names it "Coins".
    EXPECT_EQ(rewards[0].RewardType, "CO");
    EXPECT_EQ(rewards[0].RewardValue, 25.f);
    EXPECT_EQ(rewards[0].Data, "25 coins for watching a video");
    // The award is raised first, and only then are the balances read again.
    EXPECT_EQ(log, (std::vector<std::string>{"awarded", "balances re-read"}));
    EXPECT_EQ(GoldInEvents(), std::vector<std::string>{"c_gold_in src_name=Ad gold=25"});
    // The coins were added by the back end itself: Balance reads its inventory, which must have
    // grown by exactly the 25 granted.
    EXPECT_EQ(Balance("CO"), coins + 25);
    EXPECT_EQ(Video().backendVideoAdPlacement->PlacementViewsRemaining, 4) << "the placement was read again";
}

// Diamonds before coins is not alphabetical, so a result sorted by code would fail here.
TEST_F(RewardedAdsTest, TwoGrantedCurrenciesGiveTwoRewardsInTheBackEndsOrder) {
    // A back end whose placement grants diamonds first, then coins.
    const fs::path seed = dir / "seed";
    // Copies all the default data and then replaces only ads.json, so the rest of the back end
    // behaves as in the other tests.
    fs::create_directories(seed);
    for (const auto& f : fs::directory_iterator(fs::path(BRAWLER_SOURCE_DIR) / "data" / "backend"))
        fs::copy_file(f.path(), seed / f.path().filename());
    std::ofstream(seed / "ads.json", std::ios::trunc) << R"({"AppId": "brawler-rewarded-video", "Placements": [
        {"PlacementId": "P", "PlacementName": "MAIN_MENU_STORE", "ViewsPerReset": 3,
         "Reward": {"RewardId": "R", "RewardDescription": "both", "GrantedVirtualCurrencies": {"DI": 2, "CO": 10}}}]})";
    // Both references to the first back end are dropped before the second is opened. This is
    // possible because the facade has not signed in yet. The second gets a directory of its own,
    // so no state carries over.
    platform::backend::SetClient(nullptr);
    backend.reset();
    backend = platform::backend::EmbeddedBackend::Open(dir / "two", seed);
    ASSERT_TRUE(backend);
    platform::backend::SetClient(backend);
    SignIn();
    std::vector<std::string> rewards;
    ads->videoAward->GetAdRewardCallback().Connect(
        [&](AdReward r) { rewards.push_back(r.RewardType + " " + std::to_string(static_cast<int>(r.RewardValue))); });
    ads->PlayVideoAd("MAIN_MENU_STORE");
    ASSERT_TRUE(FramesUntil([&] { return rewards.size() == 2; }));
    EXPECT_EQ(rewards, (std::vector<std::string>{"DI 2", "CO 10"}));
    Frames(2);
    EXPECT_EQ(GoldInEvents(), (std::vector<std::string>{"c_silver_in src_name=Ad silver=2", "c_gold_in src_name=Ad gold=10"}));
    // Each currency raises its own award, but the balances are read again just once, after both.
    EXPECT_EQ(log, (std::vector<std::string>{"awarded", "awarded", "balances re-read"}));
}

// Breaks the chain at three points in turn: reading the placements, asking for the reward, and
// showing the video.
TEST_F(RewardedAdsTest, FailedBackEndCallsGrantNothingAndRaiseNothing) {
    backend->SetFault(Call::GetAdPlacements, Fault::Fail("placements down"));
    facade->Initialize();
    // Waits for the ad object instead of calling SignIn, which would wait for an availability that
    // cannot come here.
    ASSERT_TRUE(FramesUntil([&] { return servicesUp.count > 0 && ads->videoAward != nullptr; }));
    Frames(2);
    EXPECT_FALSE(Video().backendVideoAdPlacement);
    EXPECT_FALSE(ads->IsVideoAwardAvailable()) << "no kept placement: unavailable";
    EXPECT_TRUE(LogsContain("reading the ad placements failed: error 1123: placements down"));
    // Without a placement no report or reward request is sent, even when a video plays.
    ads->PlayVideoAd("");
    Frames(8);
    EXPECT_EQ(backend->CallCount(Call::ReportAdActivity), 0);
    EXPECT_EQ(backend->CallCount(Call::RewardAdActivity), 0);

    backend->ClearFaults();
    // Reads the placement again now that the fault is cleared, so the next failure is the reward
    // request and nothing earlier.
    Video().Init();
    Frames(2);
    ASSERT_TRUE(Video().backendVideoAdPlacement);
    backend->SetFault(Call::RewardAdActivity, Fault::Fail("reward down"));
    // Drops what the new Init and the first video may have logged, so an empty log below speaks
    // for this video alone.
    log.clear();
    ads->PlayVideoAd("");
    ASSERT_TRUE(FramesUntil([&] { return LogsContain("the reward request failed"); }));
    Frames(3);
    EXPECT_TRUE(log.empty()) << "no award and no balance re-read";
    EXPECT_TRUE(GoldInEvents().empty());
    // A failure to show is logged with the client's description.
    MediationClient::Get().failNextShow = platform::ads::AdError{520, "Show Fail - Internal"};
    ads->PlayVideoAd("");
    Frames(2);
    EXPECT_TRUE(LogsContain("the video could not be shown: Show Fail - Internal"));
}

} // namespace
