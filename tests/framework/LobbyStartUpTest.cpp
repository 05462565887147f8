// The menu's start-up sequence against a scripted platform, on the real menu scene.
#include <cctype>

#include "LobbyTestSupport.h"
#include "engine/media/VideoPlayer.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"

namespace {

using namespace lobbytest;

TEST_F(LobbyFixture, FirstLaunchShowsTermsThenConnectThenAGeneratedGuestName) {
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("terms_conditions"));
    RunFor(1.f);
    EXPECT_EQ(platform->initializeCalls, 0) << "nothing starts before the terms are accepted";
    ASSERT_TRUE(ui.Click("MenuCanvas/terms_conditions/Accept"));
    EXPECT_EQ(platform::PlayerPrefs::GetInt("terms_conditions"), 1);
    ASSERT_TRUE(RunUntilWindow("connect_platform"));
    EXPECT_EQ(platform->initializeCalls, 1);
    RunFor(1.f);
    EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, "connect_platform") << "waits for the milestone";
    ServicesReady();
    ASSERT_TRUE(RunUntilWindow("player name", 5));
    const std::string name = kv_Lobby::Instance()->playerName;
    ASSERT_EQ(name.rfind("Guest ", 0), 0u) << name;
    const int n = std::stoi(name.substr(6));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 9998);
    EXPECT_EQ(platform::NetworkClient::NickName(), name);
    EXPECT_EQ(platform->analytics.front(), "session_begin");

    RunFor(1.f);
    ASSERT_TRUE(ui.Click("MenuCanvas/player name/OK"));
    Note();
    EXPECT_EQ(platform->userData["orvo.game.username"], name);
    EXPECT_EQ(platform->analytics.back(), "user_name_created guest " + name);
    EXPECT_EQ(seen, (std::vector<std::string>{"terms_conditions", "connect_platform", "player name", "room list"}));
}

TEST_F(LobbyFixture, ReturningPlayerSkipsTermsAndNameWindow) {
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    platform->userData["orvo.game.username"] = "Brick";
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("connect_platform"));
    ServicesReady();
    ASSERT_TRUE(RunUntilWindow("room list", 5));
    EXPECT_EQ(seen, (std::vector<std::string>{"connect_platform", "room list"}));
    EXPECT_EQ(ui.ReadText("MenuCanvas/room list/PlayerName"), "Brick");
    EXPECT_EQ(platform::NetworkClient::NickName(), "Brick");
}

TEST_F(LobbyFixture, NoNetworkShowsTheDisconnectPanelOverHomeAndStartsNothing) {
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    engine::Application::internetReachability() = engine::NetworkReachability::NotReachable;
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("room list"));
    RunFor(2.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"room list"}));
    EXPECT_EQ(platform->initializeCalls, 0);
    EXPECT_TRUE(kv_LobbyUI::Instance()->DisconnectCauseUI->activeSelf());
    EXPECT_NE(ui.ReadText("MenuCanvas/DisconnectCause").find("ServerTimeout"), std::string::npos);
    EXPECT_TRUE(engine::Debug::CapturedContains("Failed to connect to server, cause: ServerTimeout"));
}

// The play button plays the intro video once per run; its end, or a skip, starts the
// campaign: the tutorial until it is complete, then the first level.
struct PlayCase {
    const char* what;
    bool introPlayed; // earlier in this run
    bool tutorialComplete;
    bool skip;
    const char* scene;
};

class LobbyPlay : public LobbyFixture, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(LobbyPlay, TheIntroPlaysOnceAndItsEndOrASkipStartsTheCampaign) {
    const PlayCase& c = GetParam();
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    platform->userData["orvo.game.username"] = "Brick";
    MatchHooks::IsTutorialComplete() = [done = c.tutorialComplete] { return done; };
    IntroStandIn::played = c.introPlayed;
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("connect_platform"));
    ServicesReady();
    ASSERT_TRUE(RunUntilWindow("room list", 5));
    RunFor(0.5f); // the home window fades in
    const engine::UiResult play = ui.Click("MenuCanvas/room list/Play");
    ASSERT_TRUE(play) << play.reason;
    auto* video = engine::FindObjectOfType<engine::VideoPlayer>();
    ASSERT_NE(video, nullptr);
    if (!c.introPlayed) {
        EXPECT_TRUE(video->isPlaying()) << "the intro plays";
        RunFor(1.f);
        EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, "room list") << "nothing starts while it plays";
        if (c.skip) kv_EventHandler::eventCutSceneSkipped.Invoke();
        // Watched: the campaign starts as the clip ends (the level itself is not loaded here).
        ASSERT_TRUE(RunUntilWindow("scene_loading_ui", static_cast<int>(video->clip.length * 60.f)));
    } else {
        EXPECT_FALSE(video->isPlaying()) << "played once in this run";
        EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, "scene_loading_ui");
    }
    auto* loading = engine::FindObjectOfType<UI_SceneLoading>(true);
    ASSERT_TRUE(loading && loading->sceneLoadOp);
    EXPECT_EQ(loading->sceneLoadOp->sceneName, c.scene);
}

INSTANTIATE_TEST_SUITE_P(Cases, LobbyPlay,
                         ::testing::Values(PlayCase{"first launch, watched", false, false, false, "Level_Tutorial"},
                                           PlayCase{"tutorial done, skipped", false, true, true, "Level_08"},
                                           PlayCase{"second play of the run", true, true, false, "Level_08"}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct AfterMilestoneCase {
    const char* what;
    std::optional<LobbyTitleVersions> versions;
    bool userDataService;
    const char* window; // where the lobby stays
};

class LobbyAfterMilestone : public LobbyFixture, public ::testing::WithParamInterface<AfterMilestoneCase> {};

TEST_P(LobbyAfterMilestone, SettlesOnTheExpectedWindow) {
    const auto& c = GetParam();
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    platform->versions = c.versions;
    platform->userDataService = c.userDataService;
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("connect_platform"));
    ServicesReady();
    RunFor(1.f);
    EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, c.window) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyAfterMilestone,
    ::testing::Values(
        AfterMilestoneCase{"app older than the minimum", LobbyTitleVersions{"1.1.9", "1.2.0", "u", true, true}, true,
                           "force_update_menu"},
        AfterMilestoneCase{"equal versions pass", LobbyTitleVersions{"1.2.0", "1.2.0", "u", true, false}, true, "player name"},
        AfterMilestoneCase{"unparsable minimum passes", LobbyTitleVersions{"1.2.0", "soon", "u", false, false}, true,
                           "player name"},
        AfterMilestoneCase{"no title data stays on connect", std::nullopt, true, "connect_platform"},
        AfterMilestoneCase{"no per-player data asks for a name", LobbyTitleVersions{"1.0", "1.0", "u", true, false}, false,
                           "player name"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(LobbyFixture, ServicesThatNeverFinishLeaveConnectUp) {
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("connect_platform"));
    RunFor(5.f);
    EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, "connect_platform");
    EXPECT_EQ(platform->initializeCalls, 1);
}

TEST_F(LobbyFixture, MissingServicesObjectEndsTheStartUpWithAnError) {
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    platform->exists = false;
    OpenMenu();
    RunFor(5.f);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(engine::Debug::CapturedContains("!!! Error: PlatformServices not added in the scene"));
}

TEST_F(LobbyFixture, ReturnToTheMenuSkipsTheServiceStart) {
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    platform->initialized = true;
    platform->userData["orvo.game.username"] = "Brick";
    OpenMenu();
    ASSERT_TRUE(RunUntilWindow("room list"));
    EXPECT_EQ(platform->initializeCalls, 0);
    EXPECT_TRUE(platform->analytics.empty()) << "no version check on a return";
}

TEST_F(LobbyFixture, ChangeWindowIgnoresTheCurrentWindowAndUnknownNames) {
    OpenMenu();
    auto* lobbyUi = kv_LobbyUI::Instance();
    lobbyUi->ChangeWindow("auth_menu");
    Frames(1);
    ASSERT_EQ(lobbyUi->currentWindow, "auth_menu");
    lobbyUi->ChangeWindow("no such window");
    EXPECT_EQ(lobbyUi->currentWindow, "auth_menu");
    EXPECT_TRUE(lobbyUi->FindWindow("auth_menu")->UIRoot->activeSelf());
    lobbyUi->FindWindow("auth_menu")->UIRoot->SetActive(false);
    lobbyUi->ChangeWindow("auth_menu");
    EXPECT_FALSE(lobbyUi->FindWindow("auth_menu")->UIRoot->activeSelf()) << "same window: nothing changes";
    lobbyUi->ChangeWindow("room list");
    EXPECT_TRUE(lobbyUi->FindWindow("room list")->UIRoot->activeSelf());
    EXPECT_TRUE(lobbyUi->FindWindow("top menu")->UIRoot->activeSelf()) << "home shows the top menu";
    EXPECT_FALSE(lobbyUi->FindWindow("terms_conditions")->UIRoot->activeSelf());
}

} // namespace
