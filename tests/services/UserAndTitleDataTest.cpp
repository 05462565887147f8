/*
 * Checks version parsing and kill switches as plain functions, and the user and title data
 * services against a signed-in embedded back end. The service tests share one path: the fixture
 * logs in, a helper initialises a service and steps frames until its callback answers, and the
 * test then queries that service. Answers arrive only on later frames, so a fault or a stored
 * value has to be in place before the request that should meet it.
 */
#include "services/TitleDataService.h"
#include "services/UserDataService.h"
#include "services/Version.h"

#include "ServiceTestSupport.h"
#include "engine/Application.h"

using namespace Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;

namespace {

// Parts compare as numbers from the left, so 1.2.9 is below 1.10 because 2 is less than 10, where
// a text comparison would say otherwise. A missing part ranks below an explicit zero, so 1.2 is
// below 1.2.0.
TEST(VersionTest, ComparesPartByPartWithAbsentPartsLower) {
    struct Case {
        const char* lower;
        const char* higher;
    };
    for (Case c : {Case{"1.2", "1.2.0"}, Case{"1.2.9", "1.10"}, Case{"0.9.9.9", "1.0"}, Case{"1.2.3", "1.2.3.0"},
                   Case{"2.0", "10.0"}}) {
        auto lo = Version::Parse(c.lower), hi = Version::Parse(c.higher);
        // Parse gives an empty result for bad text, so both must hold a value before they are
        // dereferenced.
        ASSERT_TRUE(lo && hi) << c.lower << " " << c.higher;
        EXPECT_LT(*lo, *hi) << c.lower << " < " << c.higher;
        EXPECT_GT(*hi, *lo);
    }
    EXPECT_EQ(*Version::Parse("1.2.3"), *Version::Parse("1.2.3"));
}

TEST(VersionTest, RejectsWhatIsNotTwoToFourNumbers) {
    for (const char* bad : {"", "1", "1.2.3.4.5", "1..2", "1.2.", "a.b", "1.2-beta", " 1.2"})
        EXPECT_FALSE(Version::Parse(bad)) << '"' << bad << '"';
    // Parts are kept as numbers, so a leading zero is lost when the version is written back.
    EXPECT_EQ(Version::Parse("01.2.30")->ToString(), "1.2.30");
}

class DataServicesTest : public services_test::BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        bool done = false;
        backend->LoginWithDeviceId({"device-a", true}, [&](const platform::backend::LoginResult& r) {
            // This login goes straight to the back end, so the test itself copies the player id
            // into the session state that BackendFixture reset.
            BackendManager::BackendPlayerId = r.PlayerId;
            done = true;
        }, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return done; }));
    }
    // Returns the service once its callback has answered, and checks that the answer is
    // `expected`; pass false when a fault should make the fetch fail.
    template <class S>
    std::shared_ptr<S> Started(bool expected = true) {
        auto s = std::make_shared<S>();
        std::optional<bool> result;
        s->Initialize([&](bool ok) { result = ok; });
        EXPECT_FALSE(result); // never inside the call
        EXPECT_TRUE(FramesUntil([&] { return result.has_value(); }));
        // If no answer came, the fallback is the opposite of `expected`, so silence fails the
        // check too.
        EXPECT_EQ(result.value_or(!expected), expected);
        return s;
    }
};

TEST_F(DataServicesTest, UserDataReadsItsOwnWritesAtOnceAndKeepsThemOnTheBackEnd) {
    auto data = Started<BackendUserDataService>();
    EXPECT_EQ(data->GetUserData("never"), "");
    data->SetUserData("RespawnCount", "3");
    EXPECT_EQ(data->GetUserData("RespawnCount"), "3"); // before the back end answered
    Frames(2);
    // A second service has no local copy of the write, so finding the value here proves that the
    // back end stored it.
    auto fresh = Started<BackendUserDataService>();
    EXPECT_EQ(fresh->GetUserData("RespawnCount"), "3");
}

TEST_F(DataServicesTest, FailedWriteKeepsTheLocalValue) {
    auto data = Started<BackendUserDataService>();
    backend->SetFault(Call::UpdateUserData, Fault::Fail("write refused"));
    data->SetUserData("k", "v");
    Frames(2);
    EXPECT_EQ(data->GetUserData("k"), "v");
    // SetUserData is given no callback here, so the log is where the failure shows.
    EXPECT_TRUE(LogsContain("write refused"));
}

TEST_F(DataServicesTest, FetchCallsBackOnlyForKeysTheBackEndHolds) {
    auto data = Started<BackendUserDataService>();
    // Written past the service, whose own copy therefore lacks the key until a fetch brings it in.
    backend->UpdateUserData({{{"PLAYER_HONOR_VALUE", "40"}}}, nullptr, nullptr);
    Frames(1);
    std::vector<std::string> got;
    data->FetchUpdatedUserDataAndCall("PLAYER_HONOR_VALUE", [&](const std::string& v) { got.push_back(v); });
    data->FetchUpdatedUserDataAndCall("missing", [&](const std::string& v) { got.push_back("missing=" + v); });
    Frames(3);
    // The callback for the missing key never runs, not even with an empty value.
    EXPECT_EQ(got, (std::vector<std::string>{"40"}));
    EXPECT_EQ(data->GetUserData("PLAYER_HONOR_VALUE"), "40");
}

TEST_F(DataServicesTest, FailedFetchReportsFalse) {
    backend->SetFault(Call::GetUserData, Fault::Fail("nope"));
    Started<BackendUserDataService>(false);
}

TEST_F(DataServicesTest, TitleDataAnswersTheSeededValuesAndDefaults) {
    // Never initialised, so it has no data and hands back the caller's default.
    auto title = std::make_shared<BackendTitleDataService>();
    EXPECT_EQ(title->GetData("playstore_url", "before"), "before"); // before the fetch
    title = Started<BackendTitleDataService>();
    EXPECT_EQ(title->GetData("absent"), "");
    EXPECT_EQ(title->GetData("absent", "x"), "x");
    EXPECT_FALSE(title->StoreFrontURL().empty());
    EXPECT_TRUE(title->GetBoolData("vantel_enabled", false));
    EXPECT_FALSE(IsKilled(title->GetData("kill_switch_data"), "AdService"));
}

TEST_F(DataServicesTest, TitleSwitchesParseBooleanWordsAndNumbers) {
    struct Case {
        const char* value;
        bool defaultValue;
        bool expected;
    };
    // Letter case and surrounding spaces don't matter. "yes" is not a recognised word, so it gives
    // whichever default was passed.
    for (Case c : {Case{"true", false, true}, Case{" FALSE ", true, false}, Case{"True", false, true},
                   Case{"yes", true, true}, Case{"yes", false, false}, Case{"", true, true}}) {
        backend->SetTitleData("switch", c.value);
        // A new service each round, so that its fetch picks up the value just set.
        auto title = Started<BackendTitleDataService>();
        EXPECT_EQ(title->GetBoolData("switch", c.defaultValue), c.expected) << '"' << c.value << '"';
    }
    backend->SetTitleData("n", "42");
    backend->SetTitleData("bad", "4x");
    auto title = Started<BackendTitleDataService>();
    EXPECT_EQ(title->GetIntegerData("n", 0), 42);
    // "4x" is refused as a whole and gives the default 7, not a partial 4.
    EXPECT_EQ(title->GetIntegerData("bad", 7), 7);
    EXPECT_EQ(title->GetIntegerData("absent", 9), 9);
}

TEST_F(DataServicesTest, MinAppVersionKeepsItsFirstValue) {
    backend->SetTitleData("app_min_version_gp", "1.2");
    auto title = Started<BackendTitleDataService>();
    EXPECT_FALSE(std::make_shared<BackendTitleDataService>()->MinAppVersion()); // no data yet: none, not cached
    ASSERT_TRUE(title->MinAppVersion());
    backend->SetTitleData("app_min_version_gp", "9.0");
    EXPECT_EQ(title->MinAppVersion()->ToString(), "1.2");
    engine::Application::version() = "1.2.0";
    // 1.2.0 ranks above 1.2 because the minimum has no third part.
    EXPECT_GT(*title->AppVersion(), *title->MinAppVersion());
}

// A JSON false or the text "False" turns a service off, but the text "false" does not. A later
// false entry works despite an earlier true for the same name. Empty or malformed input, or a
// `services` value that is not an array, leaves services on.
TEST(KillSwitchTest, OnlyARenderedFalseTurnsAServiceOff) {
    struct Case {
        const char* json;
        bool adOff;
        bool iapOff;
    };
    for (Case c : {Case{R"({"services":[{"name":"AdService","enabled":false}]})", true, false},
                   Case{R"({"services":[{"name":"AdService","enabled":"false"}]})", false, false},
                   Case{R"({"services":[{"name":"AdService","enabled":"False"}]})", true, false},
                   Case{R"({"services":[{"name":"IAPService","enabled":true},{"name":"IAPService","enabled":false}]})",
                        false, true},
                   Case{"", false, false}, Case{"not json", false, false}, Case{R"({"services":{}})", false, false}}) {
        EXPECT_EQ(IsKilled(c.json, "AdService"), c.adOff) << c.json;
        EXPECT_EQ(IsKilled(c.json, "IAPService"), c.iapOff) << c.json;
    }
}

} // namespace
