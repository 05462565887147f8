// The menu's settings screen in the game session: the menu's settings button opens it, and
// its partner button, with the services up and the partner switch on, reports the press
// and asks the partner for a session.
#include "MenuSession.h"

#include "platform/clients/AnalyticsClient.h"

namespace {

using SettingsMenu = apptest::MenuSession;

TEST_F(SettingsMenu, TheSettingsButtonOpensTheScreenAndItsPartnerButtonAsksForASession) {
    ASSERT_TRUE(ui.Click("MenuCanvas/room list/Settings"));
    ASSERT_TRUE(StepUntil([] { return kv_LobbyUI::Instance()->currentWindow == "settings"; }, 2.f));
    Frames(60);
    ASSERT_TRUE(ui.Find("Lobby/SettingsScreen")->activeInHierarchy());
    const auto& events = platform::analytics::AnalyticsClient::Get().events;
    const size_t before = events.size();
    ASSERT_TRUE(ui.Click("Lobby/SettingsScreen/Vantel"));
    const platform::analytics::JournalEvent clicked{"c_vantel_clicked", {{"menu", "settings"}}};
    EXPECT_NE(std::find(events.begin() + static_cast<long>(before), events.end(), clicked), events.end());
    EXPECT_FALSE(Logged("Vantel is disabled"));
    // The session request ran; this build has no partner host provisioned.
    EXPECT_TRUE(engine::Debug::CapturedContains("no partner host is set; nothing is sent"));
    // Back returns to the home window.
    ASSERT_TRUE(ui.Click("Lobby/SettingsScreen/Back"));
    EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, "room list");
}

} // namespace
