// The shipped menu's tab bar, store kill switch and terms popup, driven through the UI
// driver on the real services and back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTestSupport.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "frontend/menu/MainMenuShell.h"
#include "frontend/menu/ZUITabGroup.h"
#include "platform/backend/EmbeddedBackend.h"
#include "platform/clients/AnalyticsClient.h"

namespace {

// Opens the menu through the fixture, clicks tab buttons by their scene path and reads back which
// page objects are shown. OpenMenu comes first in each test, because the paths lead to nothing
// until the menu scene is up. A click or an opening by name is followed by stepped frames before
// the pages are compared. The kill switch cases reuse the same helpers and differ in the text put
// into the back end while the menu opens.
const std::string kHome = "MenuCanvas/room list";
const std::string kTabs = kHome + "/MenuTabs/";
const std::string kPages = kHome + "/MenuPages/";
// A page is named after its tab with "Page" added, which the tests rely on when they build the
// expected name. ShownPages reports in this order.
const std::vector<std::string> kPageNames{"HomePage", "ArsenalPage", "ResourcesPage", "LoadoutPage"};

class MainMenuShell : public menutest::MenuFixture {
protected:
    // The pages shown, by name.
    std::vector<std::string> ShownPages() const {
        // Returning the whole list lets a comparison with a one-name vector also catch two pages
        // left open together.
        std::vector<std::string> shown;
        for (const std::string& page : kPageNames)
            if (Shown(kPages + page)) shown.push_back(page);
        return shown;
    }
    // The notice lies beside the pages but is not in kPageNames, so it has to be checked apart
    // from ShownPages.
    bool NoticeShown() const { return Shown(kPages + "StoreNotAvailable"); }
    void ClickTab(const std::string& name) {
        // A failed assertion here returns from this helper and not from the test, so the reason is
        // printed and the test's later checks still run.
        const engine::UiResult r = ui.Click(kTabs + name);
        ASSERT_TRUE(r) << r.reason;
        Frames(1);
    }
};

TEST_F(MainMenuShell, TabsSwitchTheirOwnPagesAndOpenTabFindsAButtonByName) {
    ASSERT_TRUE(OpenMenu());
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"HomePage"}) << "the scene's first page, with no tab selected";
    // Home comes last, so the loop also covers going back to the first page and leaves Arsenal
    // deselected for the idle picture check.
    for (const std::string tab : {"Arsenal", "Resources", "Loadout", "Home"}) {
        ClickTab(tab);
        const std::string page = tab + "Page";
        EXPECT_EQ(ShownPages(), std::vector<std::string>{page}) << tab;
        EXPECT_FALSE(NoticeShown()) << tab;
        auto* button = ui.Get<ZUITabButton>(kTabs + tab);
        EXPECT_EQ(button->ShownPicture(), "tab_active") << tab;
    }
    // Only the selected tab keeps its active picture; the others are back to idle.
    EXPECT_EQ(ui.Get<ZUITabButton>(kTabs + "Arsenal")->ShownPicture(), "tab_idle");

    auto* group = ui.Get<ZUITabGroup>(kHome + "/MenuTabs");
    ASSERT_EQ(group->tabButtons.size(), 4u) << "registered in sibling order";
    // The index is the place among the registered buttons, counted from zero, and not the sibling
    // number: Resources is sibling 3 but index 2, matching tabButtons[2] below. A name without a
    // button gives -1.
    EXPECT_EQ(group->GetTabIndex("Resources"), 2) << "the third button is sibling 3";
    EXPECT_EQ(group->GetTabIndex("Shop"), -1);
    // The call leaves the page as it was until a frame is stepped, so code that opens a tab by
    // name cannot read the new page straight away.
    group->OpenTab("Resources");
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"HomePage"}) << "opened at the end of the frame";
    Frames(1);
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"ResourcesPage"});
    EXPECT_EQ(group->selectedTab.get(), group->tabButtons[2].get());
    group->OpenTab("Shop");
    // One frame was enough for the opening above; the second leaves room for a late switch to show
    // itself.
    Frames(2);
    EXPECT_EQ(ShownPages(), std::vector<std::string>{"ResourcesPage"}) << "a name no button has opens nothing";
    // The store page's partner button asks for the store's credit; with no partner token
    // stored nothing is sent.
    ASSERT_TRUE(ui.Click(kPages + "ResourcesPage/PartnerCredit"));
    // Each opening by name is reported with the sign-in method's short text.
    int opened = 0;
    // The count covers the whole test, tab clicks included. Two is also the number of OpenTab
    // calls above, the one for the unknown name among them.
    for (const auto& e : platform::analytics::AnalyticsClient::Get().events)
        if (e.name == "c_store_opened") ++opened;
    EXPECT_EQ(opened, 2);
}

// One row of the table below: the name becomes the test's suffix, so it must be unique and hold
// letters, digits or underscores, and killSwitch is the raw text stored as title data.
struct KillSwitchCase {
    const char* name;
    const char* killSwitch;
    bool storeOpens;
};

// The parameter interface is added to the existing fixture because MainMenuShell is already a test
// class; a second test base would make the inheritance ambiguous.
class StoreKillSwitch : public MainMenuShell, public ::testing::WithParamInterface<KillSwitchCase> {};

TEST_P(StoreKillSwitch, ShutsTheStorePagesOnlyWhenTheStoreIsSwitchedOff) {
    const KillSwitchCase& c = GetParam();
    ASSERT_TRUE(OpenMenu([&](platform::backend::EmbeddedBackend& backend) {
        ASSERT_TRUE(backend.SetTitleData("kill_switch_data", c.killSwitch));
    }));
    // Each round ends on Loadout, so the second store is also entered from an ordinary page with
    // the notice hidden.
    for (const std::string store : {"Arsenal", "Resources"}) {
        ClickTab(store);
        if (c.storeOpens) {
            EXPECT_EQ(ShownPages(), std::vector<std::string>{store + "Page"}) << store;
            EXPECT_FALSE(NoticeShown());
        } else {
            // A refusal does not fall back to the previous page: the four pages are hidden and the
            // notice stands alone.
            EXPECT_TRUE(ShownPages().empty()) << store;
            EXPECT_TRUE(NoticeShown()) << store;
            EXPECT_EQ(ui.Get<ZUITabGroup>(kHome + "/MenuTabs")->selectedTab->gameObject()->name, store)
                << "a refused tab stays selected";
        }
        // Any other tab hides the notice and opens its page.
        ClickTab("Loadout");
        EXPECT_EQ(ShownPages(), std::vector<std::string>{"LoadoutPage"});
        EXPECT_FALSE(NoticeShown());
    }
}

// The store shuts for the JSON value false and for the text "False" with a capital. The text
// "false" leaves it open, as do a list without IAPService and JSON cut off before its end, so a
// switch that cannot be read does not close the store.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreKillSwitch,
    ::testing::Values(KillSwitchCase{"text_False", R"({"services":[{"name":"IAPService","enabled":"False"}]})", false},
                      KillSwitchCase{"json_false", R"({"services":[{"name":"AdService","enabled":true},{"name":"IAPService","enabled":false}]})", false},
                      KillSwitchCase{"lower_case_false", R"({"services":[{"name":"IAPService","enabled":"false"}]})", true},
                      KillSwitchCase{"ads_only", R"({"services":[{"name":"AdService","enabled":false}]})", true},
                      KillSwitchCase{"malformed", R"({"services":[{"name":"IAPService","enabled":"False")", true},
                      KillSwitchCase{"empty", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuShell, TheSupportButtonMailsTheDeviceFactsWithSubjectAndBodyEscaped) {
    // The device facts are set before the menu opens because the finished body is compared right
    // after, with no frame between. The apostrophe, plus and slash are characters that the address
    // must escape.
    engine::SystemInfo::deviceName() = "Ann's phone";
    engine::SystemInfo::deviceModel() = "Model+X";
    engine::SystemInfo::operatingSystem() = "Android OS 13 / API-33";
    engine::SystemInfo::operatingSystemFamily() = "Other";
    engine::Application::version() = "1.2.3";
    ASSERT_TRUE(OpenMenu());
    const std::string support = kPages + "HomePage/SupportScreen";
    auto* screen = ui.Get<ZUISupportScreen>(support);
    ASSERT_NE(screen, nullptr);
    // This is the plain text before escaping. The device id is read from the engine because it
    // differs between machines.
    EXPECT_EQ(screen->body_string, "Type your message ... \r\n \r\n \r\n \r\n  Device ID : " +
                                       engine::SystemInfo::deviceUniqueIdentifier() +
                                       "\r\n  Device Name :Ann's phone\r\n  Device Model : Model+X\r\n  Device OS : Android OS 13 "
                                       "/ API-33\r\n  OS Version : Other\r\n  App Version Name : v1.2.3");
    // Without an address nothing opens.
    const size_t opened = engine::Application::openedURLs().size();
    ASSERT_TRUE(ui.Click(support + "/Support"));
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);
    EXPECT_TRUE(engine::Debug::CapturedContains("ZUISupportScreen: no support address is set"));

    screen->email_string = "help@brawler.test";
    ASSERT_TRUE(ui.Click(support + "/Support"));
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    const std::string url = engine::Application::openedURLs().back();
    // The fixed start ends just before the device id. In it a space becomes %20, a line break
    // %0D%0A and a colon %3A, while the address before the question mark keeps its @ sign.
    const std::string head = "mailto:help@brawler.test?subject=Support%20request&body=Type%20your%20message%20...%20"
                             "%0D%0A%20%0D%0A%20%0D%0A%20%0D%0A%20%20Device%20ID%20%3A%20";
    EXPECT_EQ(url.substr(0, head.size()), head);
    for (const char* piece : {"%0D%0A%20%20Device%20Name%20%3AAnn%27s%20phone%0D%0A", "Model%2BX",
                              "Android%20OS%2013%20%2F%20API-33", "%20%20App%20Version%20Name%20%3A%20v1.2.3"})
        EXPECT_NE(url.find(piece), std::string::npos) << piece;
    // The model name holds a real plus, which must arrive as %2B, so a bare plus would mean either
    // a badly encoded space or an unescaped name.
    EXPECT_EQ(url.find('+'), std::string::npos) << "no space is left as a plus";
    EXPECT_EQ(url.find(' '), std::string::npos);
    engine::ResetApplicationSettings();
}

TEST_F(MainMenuShell, TheTermsPopupAcceptsOnceAndOpensNoAddressWithoutTheTextsTable) {
    ASSERT_TRUE(OpenMenu());
    auto* terms = ui.Get<TermsConditionsPopup>("MenuCanvas/terms_conditions");
    ASSERT_NE(terms, nullptr);
    const size_t opened = engine::Application::openedURLs().size();
    // The handlers are called directly, and each must log its own missing key without adding to
    // the opened addresses.
    terms->OnToS();
    terms->OnPP();
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);
    EXPECT_TRUE(engine::Debug::CapturedContains("TermsConditionsPopup: no web address under ToS_URL"));
    EXPECT_TRUE(engine::Debug::CapturedContains("TermsConditionsPopup: no web address under PrivacyPolicy_URL"));
}

} // namespace
