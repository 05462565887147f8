// The profile and support windows of a signed-in account against the embedded web database:
// nick and password changes behind the access check, the labels refreshed on saves, the
// ranking, sign-out; one support ticket written, answered, closed; the slide.
#include <gtest/gtest.h>

#include "accounts/AccountsTestSupport.h"
#include "accounts/kv_Gatehold.h"
#include "accounts/kv_ShopManager.h"
#include "accounts/kv_StaffScreens.h"
#include "accounts/kv_UserProfile.h"
#include "engine/SceneManager.h"
#include "engine/ui/RectTransform.h"

namespace {

using accounts_test::kSecret;

// Builds the account windows by hand instead of loading a scene: bare objects receive the
// component under test, and its widget fields are filled with new children. Each test starts with
// "neo" registered and signed in through db. Actions go through the windows, while Direct and
// Fetch talk to the server beside them, to play the staff's part or to confirm what was stored.
// Replies arrive over later frames, so Until waits for a visible sign of completion before the
// results are compared.
class ProfileSupportTest : public accounts_test::WebDbFixture {
protected:
    // The account must exist before a client can sign in to it. The tests expect the nick name
    // "neoNick" and 1000 coins for it.
    void SetUp() override {
        WebDbFixture::SetUp();
        RegisterUser("neo", "secret1");
        db = SignedInClient("neo", "secret1");
    }
    // Creates a named object with one component and hangs it under the parent; a null parent
    // leaves it at the top level. The returned pointer belongs to the new object.
    template <class T>
    T* Add(engine::GameObject* parent, const char* name) {
        auto* go = engine::CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform());
        return go->AddComponent<T>();
    }
    kv_UserProfile* MakeProfile() {
        auto* root = engine::CreateGameObject("Profile");
        // The root stays inactive while the fields are being filled, so the profile doesn't start
        // with null widgets.
        root->SetActive(false);
        auto* p = root->AddComponent<kv_UserProfile>();
        p->NameText = Add<engine::Text>(root, "Name");
        p->ProfileNameText = Add<engine::Text>(root, "ProfileName");
        p->ScoreText = Add<engine::Text>(root, "Score");
        p->KillsText = Add<engine::Text>(root, "Kills");
        p->DeathsText = Add<engine::Text>(root, "Deaths");
        p->PlayTimeText = Add<engine::Text>(root, "PlayTime");
        p->CoinsText = Add<engine::Text>(root, "Coins");
        p->LogText = Add<engine::Text>(root, "Log");
        p->SuccessWindow = engine::CreateGameObject("Success");
        // Hidden at first because the tests take its appearance as the sign that a change went
        // through.
        p->SuccessWindow->SetActive(false);
        p->ChangeNameButton = engine::CreateGameObject("ChangeNameButton");
        p->CurrentPassNick = Add<engine::InputField>(root, "PassNick");
        p->NewNickInput = Add<engine::InputField>(root, "NewNick");
        p->CurrentPassInput = Add<engine::InputField>(root, "Pass");
        p->NewPassInput = Add<engine::InputField>(root, "NewPass");
        p->RePassInput = Add<engine::InputField>(root, "RePass");
        root->SetActive(true);
        // One frame lets the newly activated profile start, after which its labels show the
        // account's values.
        engine::Engine::Get().Step(1.f / 60.f);
        return p;
    }
    // Set again by SetUp for each test, as gtest builds a new fixture object every time.
    kv_DataBase* db = nullptr;
};

TEST_F(ProfileSupportTest, NickAndPasswordChangesGoBehindTheAccessCheck) {
    kv_UserProfile* p = MakeProfile();
    EXPECT_EQ(p->NameText->text, "neoNick");
    EXPECT_EQ(p->CoinsText->text, "1000");
    EXPECT_TRUE(p->ChangeNameButton->activeSelf());
    struct Case {
        const char* pass;
        const char* nick;
        const char* message;
    };
    // Each row breaks one rule: the password rows carry a valid nick and the nick rows the right
    // password. "Ne" is one character below the minimum of 3.
    const Case cases[] = {{"", "Neo2", "Password doesn't match!"},
                          {"wrong", "Neo2", "Password doesn't match!"},
                          {"secret1", "", "Empty nick name"},
                          {"secret1", "Ne", "Nick name should have 3 or more characters"}};
    for (const Case& c : cases) {
        p->CurrentPassNick->SetText(c.pass);
        p->NewNickInput->SetText(c.nick);
        p->ChangeName();
        EXPECT_EQ(p->LogText->text, c.message) << c.pass << "/" << c.nick;
    }
    // The refused attempts must have been stopped on the client, so no request may be under way.
    EXPECT_EQ(platform::web::WebRequests::Get().InFlight(), 0u);
    engine::Engine::Get().Run(5.5f);
    EXPECT_EQ(p->LogText->text, "") << "the line clears after 5 s";
    p->CurrentPassNick->SetText("secret1");
    p->NewNickInput->SetText("Neo");
    p->ChangeName();
    EXPECT_EQ(p->NameText->text, "neoNick") << "the labels change only after the reply";
    ASSERT_TRUE(Until([&] { return p->SuccessWindow->activeSelf(); }));
    EXPECT_EQ(p->NameText->text, "Neo");
    EXPECT_EQ(db->LocalUser.NickName, "Neo");

    // The same struct serves again, with nick now holding the new password. "x" is also too short,
    // yet the first row reports the wrong current password, so the access check comes before the
    // length check.
    const Case passes[] = {{"wrong", "x", "Password doesn't match!"}, {"secret1", "mismatch", "New password doesn't match!"},
                           {"secret1", "abc", "Password should have 5 or more character"}};
    for (const Case& c : passes) {
        p->CurrentPassInput->SetText(c.pass);
        p->NewPassInput->SetText(c.nick);
        // "mismatch" doubles as a marker: that row repeats a different password, while the others
        // repeat the new one exactly.
        p->RePassInput->SetText(std::string(c.nick) == "mismatch" ? "other" : c.nick);
        p->ChangePass();
        EXPECT_EQ(p->LogText->text, c.message);
    }
    // Gives the change a remembered entry to rewrite; its effect is checked below.
    settings->SetRememberCredentials("neo:secret1");
    // The nick change left this window open. Unless it is hidden again, the wait after ChangePass
    // would end at once, before the reply.
    p->SuccessWindow->SetActive(false);
    p->CurrentPassInput->SetText("secret1");
    p->NewPassInput->SetText("secret22");
    p->RePassInput->SetText("secret22");
    p->ChangePass();
    ASSERT_TRUE(Until([&] { return p->SuccessWindow->activeSelf(); }));
    EXPECT_TRUE(db->CheckAccessToken("secret22"));
    EXPECT_FALSE(db->CheckAccessToken("secret1"));
    EXPECT_EQ(settings->RememberCredentials(), "neo:secret22") << "the remembered entry follows the change";
    // Signs in afresh to show that the server took the new password too. Account data follows the
    // word in the reply, so only its first 7 characters are compared.
    EXPECT_EQ(Fetch(Portek::Login("neo", "secret22")).WWW.body.substr(0, 7), "success");

    // Saves refresh the labels; signing out ends every save and the remembered entry.
    db->SaveNewCoins(50);
    // The starting 1000 plus the 50 just saved gives 1050, and the label follows without reopening
    // the window.
    ASSERT_TRUE(Until([&] { return p->CoinsText->text == "1050"; }));
    p->SignOut();
    EXPECT_FALSE(db->isLogged());
    EXPECT_EQ(settings->RememberCredentials(), "");
    // SaveData reports its refusal through its result. For SaveNewCoins the proof is that no
    // request is in flight afterwards.
    EXPECT_FALSE(db->SaveData(1, 1, 1));
    db->SaveNewCoins(10);
    EXPECT_EQ(platform::web::WebRequests::Get().InFlight(), 0u);
}

TEST_F(ProfileSupportTest, WithoutNickChangesTheButtonIsHidden) {
    // Changed before the profile is built, because the button's visibility is settled when the
    // window starts.
    settings->PlayerCanChangeNick = false;
    kv_UserProfile* p = MakeProfile();
    EXPECT_FALSE(p->ChangeNameButton->activeSelf());
}

TEST_F(ProfileSupportTest, OneTicketIsWrittenAnsweredAndClosed) {
    auto* root = engine::CreateGameObject("Support");
    root->SetActive(false);
    auto* s = root->AddComponent<kv_UserSupport>();
    s->LoginBlock = engine::CreateGameObject("LoginBlock");
    s->ReplyWindow = engine::CreateGameObject("ReplyWindow");
    s->Loading = engine::CreateGameObject("Loading");
    s->TitleInput = Add<engine::InputField>(root, "Title");
    s->ContentInput = Add<engine::InputField>(root, "Content");
    s->SummitButton = Add<engine::Button>(root, "Send");
    s->CloseButton = Add<engine::Button>(root, "Close");
    s->MessageText = Add<engine::Text>(root, "Message");
    s->ReplyText = Add<engine::Text>(root, "Reply");
    s->WindowTransform = Add<engine::RectTransform>(root, "Window");
    // x = 141 is the slide's hidden position, and y = 7 is an arbitrary height that must survive
    // the movement.
    s->WindowTransform->anchoredPosition = {141.f, 7.f};
    root->SetActive(true);
    EXPECT_TRUE(s->LoginBlock->activeSelf());
    EXPECT_FALSE(s->ReplyWindow->activeSelf());
    EXPECT_FALSE(s->SummitButton->interactable);

    struct Case {
        int title, content;
        bool enabled;
    };
    // The limits are 3 characters of title and 14 of content. The first row meets both exactly,
    // and the other two fall one short in one field each, so the button must also go back from
    // enabled to disabled.
    for (const Case& c : {Case{3, 14, true}, Case{3, 13, false}, Case{2, 14, false}}) {
        s->TitleInput->SetText(std::string(static_cast<size_t>(c.title), 't'));
        s->ContentInput->SetText(std::string(static_cast<size_t>(c.content), 'c'));
        s->CheckTexts();
        EXPECT_EQ(s->SummitButton->interactable, c.enabled) << c.title << "/" << c.content;
    }
    s->OnLogin();
    EXPECT_FALSE(s->LoginBlock->activeSelf());
    // Signing in also asks the server for an open ticket, so the block is lifted at once but the
    // answer has to be awaited.
    ASSERT_TRUE(Until([&] { return !s->sending; }));
    EXPECT_FALSE(s->ReplyWindow->activeSelf()) << "no open ticket yet";
    s->TitleInput->SetText("Help");
    s->ContentInput->SetText("Where is the shop button?");
    s->Send();
    EXPECT_TRUE(s->Loading->activeSelf());
    ASSERT_TRUE(Until([&] { return !s->sending; }));
    // Until staff have answered, the window shows the waiting text and the ticket can't be closed.
    EXPECT_EQ(s->ReplyText->text, kv_UserSupport::kAwaiting);
    EXPECT_TRUE(s->ReplyWindow->activeSelf());
    EXPECT_FALSE(s->CloseButton->interactable);
    // Staff answer; reading again shows it and lets the user close the ticket.
    const auto list = Portek::ReadTicketList(Direct(Portek::ListTickets(kSecret)).body);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(Direct(Portek::AnswerTicket(list[0].ID, "Top right corner", kSecret)).body, "success");
    // Calling this again reads the ticket once more, which is how the staff's answer gets into the
    // window.
    s->OnLogin();
    ASSERT_TRUE(Until([&] { return s->ReplyText->text == "Top right corner"; }));
    EXPECT_TRUE(s->CloseButton->interactable);
    EXPECT_EQ(s->PendingReplyID, list[0].ID);
    s->CloseTicket();
    ASSERT_TRUE(Until([&] { return !s->ReplyWindow->activeSelf(); }));
    // Tickets are filed under the nick name, not the login name. "none" confirms that closing also
    // took effect on the server.
    EXPECT_EQ(Direct(Portek::ReadMyTicket("neoNick", kSecret)).body, "none");
    s->OnLogOut();
    EXPECT_TRUE(s->LoginBlock->activeSelf());

    // The slide: showing moves to 0, a second press reverses from where it is.
    s->Show();
    // Short steps stop the slide partway, so x lies strictly between 141 and 0 and the reversal
    // starts from the middle.
    engine::Engine::Get().Run(0.05f, 0.01f);
    const float midway = s->WindowTransform->anchoredPosition.x;
    EXPECT_GT(midway, 0.f);
    EXPECT_LT(midway, 141.f);
    s->Show();
    engine::Engine::Get().Run(0.02f, 0.01f);
    EXPECT_GT(s->WindowTransform->anchoredPosition.x, midway);
    engine::Engine::Get().Run(1.f, 0.01f);
    // Exact equality is intended: the slide must finish on its end position and not merely near
    // it.
    EXPECT_EQ(s->WindowTransform->anchoredPosition.x, 141.f);
    EXPECT_EQ(s->WindowTransform->anchoredPosition.y, 7.f);
}

TEST_F(ProfileSupportTest, RankingShowsStaffByTheirRole) {
    RegisterUser("ann", "secret1");
    // Status 2 is the moderator role; the number 1 used further down is the admin role.
    ASSERT_EQ(Direct(Portek::SetStatus("ann", 2, kSecret)).body, "update");
    auto* ranking = engine::CreateGameObject("Ranking")->AddComponent<kv_RankingPro>();
    // Turned off before a frame runs, so that the list comes from the Open() call below.
    ranking->FetchOnStart = false;
    ranking->Open();
    ASSERT_TRUE(Until([&] { return !ranking->Requesting; }));
    ASSERT_EQ(ranking->currentList.size(), 2u);
    // The row is searched by login name so the test doesn't depend on the ranking's order. The
    // assertion that follows keeps the end iterator from being dereferenced.
    const auto ann = std::find_if(ranking->currentList.begin(), ranking->currentList.end(),
                                  [](const Portek::RankingRow& r) { return r.LoginName == "ann"; });
    ASSERT_NE(ann, ranking->currentList.end());
    EXPECT_EQ(kv_RankingPro::RowName(*ann), "annNick [Moderator]");
}

} // namespace

namespace {

// A staff account's sign-in adds it to the settings asset's staff list once, with no
// password entry, so the lobby's staff password check never matches it; the admin scene
// opens for staff only.
TEST_F(ProfileSupportTest, StaffSignInAddsOneEntryThatNoPasswordMatches) {
    kv_GameData* game = kv_GameData::Instance();
    ASSERT_NE(game, nullptr);
    // The staff list belongs to the shared settings asset and may already have entries, so the
    // test compares against the size it found.
    const size_t before = game->GameTeam.size();
    RegisterUser("boss", "secret1");
    ASSERT_EQ(Direct(Portek::SetStatus("boss", 1, kSecret)).body, "update");
    kv_DataBase* staff = SignedInClient("boss", "secret1");
    ASSERT_TRUE(staff->LocalUser.IsStaff());
    // Repeats the sign-in for an account that SignedInClient has already signed in; the list must
    // still be just one longer than before.
    staff->OnLogin(staff->LocalUser, "secret1");
    ASSERT_EQ(game->GameTeam.size(), before + 1) << "an entry already there is not added again";
    EXPECT_EQ(game->GameTeam.back().UserName, "bossNick");
    EXPECT_EQ(game->GameTeam.back().m_Role, GameTeamInfo::Role::Admin);
    // The entry's own password is empty, so an empty input is the case most likely to match by
    // accident. It is refused, and so is the account's real password.
    EXPECT_FALSE(game->CheckPasswordUse("bossNick", ""));
    EXPECT_FALSE(game->CheckPasswordUse("bossNick", "secret1"));
    // The settings asset is shared with other tests, so the added entry is cut off again. This
    // relies on new entries going to the end of the list.
    game->GameTeam.resize(before);
    game->CurrentTeamUser.reset();
}

} // namespace

namespace {

// The staff screens send nothing for a normal account; for staff they look a user up,
// ban with a reason, unban, set the status, answer tickets and read the statistics.
TEST_F(ProfileSupportTest, StaffScreensServeStaffOnly) {
    RegisterUser("ann", "secret1");
    auto* panel = engine::CreateGameObject("AdminPanel")->AddComponent<kv_BanManagerPro>();
    panel->SearchInput = Add<engine::InputField>(panel->gameObject(), "Search");
    panel->ReasonInput = Add<engine::InputField>(panel->gameObject(), "Reason");
    panel->StatusText = Add<engine::Text>(panel->gameObject(), "Status");
    panel->LogText = Add<engine::Text>(panel->gameObject(), "Log");
    panel->SearchInput->SetText("ann");
    panel->SearchUser();
    EXPECT_EQ(platform::web::WebRequests::Get().InFlight(), 0u) << "neo is no staff";
    EXPECT_TRUE(engine::Debug::CapturedContains("Staff only"));

    // The status changes on the server only, and the client still holds neo's old data. It has to
    // sign in again and hand the new reply to OnLogin before IsStaff() becomes true.
    ASSERT_EQ(Direct(Portek::SetStatus("neo", 2, kSecret)).body, "update");
    LoginUserInfo staff;
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, staff, error)) << error;
    db->OnLogin(staff, "secret1");
    ASSERT_TRUE(db->LocalUser.IsStaff());
    // No search has completed yet, since the earlier one was refused, so there is no user to act
    // on. The next attempt has a user but no reason and is refused as well.
    panel->BanUser();
    EXPECT_EQ(panel->LogText->text, "Don't have any user to ban");
    panel->SearchUser();
    ASSERT_TRUE(Until([&] { return panel->currentUser.has_value(); }));
    EXPECT_EQ(panel->StatusText->text, "<b>Status:</b> NormalUser");
    panel->BanUser();
    EXPECT_EQ(panel->LogText->text, "Write an reason to ban this user.");
    panel->ReasonInput->SetText("spam");
    panel->BanUser();
    ASSERT_TRUE(Until([&] { return panel->LogText->text == "User banned."; }));
    // Asks the server directly, so the ban is confirmed apart from the panel's own message.
    EXPECT_EQ(Direct(Portek::BanPoll("ann")).body, "yes");
    panel->UnBanUser();
    ASSERT_TRUE(Until([&] { return panel->LogText->text == "User UnBanned."; }));
    panel->SetStatus(2);
    ASSERT_TRUE(Until([&] { return panel->StatusText->text == "<b>Status:</b> Moderator"; }));

    ASSERT_EQ(Direct(Portek::SendTicket("annNick", "Lost", "My coins went missing", kSecret)).body, "success");
    auto* desk = engine::CreateGameObject("Desk")->AddComponent<kv_SupportTicketManager>();
    desk->ReplyInput = Add<engine::InputField>(desk->gameObject(), "Reply");
    // Nothing here asks for the list: the desk fetches it by itself once frames run.
    ASSERT_TRUE(Until([&] { return !desk->Tickets.empty(); }));
    EXPECT_EQ(desk->Tickets[0].User, "annNick");
    desk->ReplyInput->SetText("Refunded");
    desk->SendReply();
    // The list is checked for emptiness before it is indexed, as it may be read again after the
    // reply is sent.
    ASSERT_TRUE(Until([&] { return !desk->Tickets.empty() && desk->Tickets[0].Reply == "Refunded"; }));

    auto* stats = engine::CreateGameObject("Stats")->AddComponent<kv_DataBaseStatictics>();
    stats->RegisteredText = Add<engine::Text>(stats->gameObject(), "Registered");
    ASSERT_TRUE(Until([&] { return stats->Statistics.has_value(); }));
    // The two registered accounts are neo from the set-up and ann from this test.
    EXPECT_EQ(stats->RegisteredText->text, "2");
}

} // namespace

namespace {

// The shop buys with coins and records the purchase line; the friends list refuses
// yourself, a repeat and one past the limit, and keeps the rest on the web database.
TEST_F(ProfileSupportTest, ShopAndFriends) {
    auto* shop = engine::CreateGameObject("Shop")->AddComponent<kv_ShopManager>();
    kv_ShopItemData axe;
    axe.Name = "Axe";
    axe.Price = 300;
    axe.Type = ShopItemType::Weapon;
    axe.ID = 9;
    ASSERT_TRUE(shop->BuyItem(axe));
    // BuyItem returning true means that the purchase was accepted for sending; ownership and the
    // new balance of 1000 - 300 = 700 come with the reply.
    ASSERT_TRUE(Until([&] { return shop->IsOwned(axe); }));
    EXPECT_EQ(db->LocalUser.Coins, 700);
    EXPECT_FALSE(shop->BuyItem(axe)) << "owned already";
    kv_ShopItemData dear = axe;
    // A new ID makes this an item not yet owned, so the refusal can only come from the price of
    // 5000 against the 700 coins left.
    dear.ID = 10;
    dear.Price = 5000;
    EXPECT_FALSE(shop->BuyItem(dear));
    LoginUserInfo back;
    std::string error;
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, back, error));
    // Read back from the server, the line holds a single purchase, the axe with ID 9; the two
    // refused attempts left no trace.
    EXPECT_EQ(back.ShopData.PurchasesSource, "0,9-");
    EXPECT_EQ(back.Coins, 700);

    auto* friends = engine::CreateGameObject("Friends")->AddComponent<kv_FriendList>();
    // The user's own entry is recognised by nick name, the name under which friends are added.
    EXPECT_FALSE(friends->AddFriend("neoNick"));
    EXPECT_TRUE(engine::Debug::CapturedContains("You can't add yourself."));
    EXPECT_TRUE(friends->AddFriend("ann"));
    EXPECT_FALSE(friends->AddFriend("ann"));
    EXPECT_TRUE(engine::Debug::CapturedContains("Already has added this friend."));
    // With a limit of 2, ann and bob fill the list and cid is refused. The limit lives in the
    // shared settings asset, so it is set back to 25 afterwards.
    kv_GameData::Instance()->MaxFriendsAdded = 2;
    EXPECT_TRUE(friends->AddFriend("bob"));
    EXPECT_FALSE(friends->AddFriend("cid"));
    EXPECT_TRUE(engine::Debug::CapturedContains("Max friends reached!"));
    kv_GameData::Instance()->MaxFriendsAdded = 25;
    // Each added friend is saved in the background, so these requests must finish before the list
    // is read back from the server.
    ASSERT_TRUE(Until([&] { return platform::web::WebRequests::Get().InFlight() == 0; }));
    ASSERT_TRUE(Portek::ReadLoginReply(Fetch(Portek::Login("neo", "secret1")).WWW.body, back, error));
    EXPECT_EQ(back.FriendList, (std::vector<std::string>{"ann", "bob"}));
    // A local copy is kept in the preferences as well, with the names joined by slashes.
    EXPECT_EQ(platform::PlayerPrefs::GetString(kv_FriendList::kPrefsKey), "ann/bob");

    db->SignOut();
    // The item would be too dear anyway, so the message checked next is what shows that the
    // missing sign-in caused the refusal.
    EXPECT_FALSE(shop->BuyItem(dear));
    EXPECT_TRUE(engine::Debug::CapturedContains("You have to log in with an account in order to make a purchase."));
}

} // namespace
