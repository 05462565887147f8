// The kit's team mode CDM and the room chat on the test level: registration by mode, team
// scores, no winner on a tie, the chat's flag, line format and limit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "framework/match/kv_ChatRoom.h"
#include "framework/match/kv_CustomDeathMatch.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

namespace {

using platform::NetworkClient;

// The in-match UI's team and chat pieces, recorded.
class TestRoomHud : public engine::Component, public IRoomHud {
public:
    // Calls are kept in order, so the front is what the mode did when it woke and the back is the
    // latest call. Chat text is stored apart and does not push a panel call off the back.
    std::vector<std::string> calls;
    std::string chatText;
    void ShowTeamScorePanel(bool show) override { calls.push_back(show ? "score panel on" : "score panel off"); }
    void SetTeamScores(int a, int b) override { calls.push_back("scores " + std::to_string(a) + ":" + std::to_string(b)); }
    void ShowRoundEndText(const std::string& name) override { calls.push_back("round end " + name); }
    void SetChatText(const std::string& text) override { chatText = text; }
    void ShowChatPanel() override { calls.push_back("chat shown"); }
    void HideChatPanel(float fade) override { calls.push_back("chat hidden " + std::to_string(static_cast<int>(fade))); }
};

class RoomModes : public matchtest::MatchLevel {
protected:
    void SetUp() override {
        MatchLevel::SetUp();
        withMode = false;
        // The name must match the type string that LoadWith writes into the scene, or the object
        // could not be built from the file.
        engine::ComponentRegistry::Get().Register<TestRoomHud>("TestRoomHud");
    }
    // The test level with its offline room playing `mode`, a CDM logic and a chat.
    void LoadWith(const std::string& mode) {
        // Edits the scene file under the fixture's root rather than the loaded scene, so the mode
        // is already in place when the offline room wakes. The file therefore has to be written
        // back before Load.
        std::ifstream in(root->path() / "scenes/MatchTest.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& object : scene["objects"])
            for (auto& c : object["components"])
                if (c["type"] == "kv_OfflineRoom") c["gameMode"] = mode;
        // The UI wakes before the mode, which initialises when it wakes.
        scene["objects"].push_back({{"name", "RoomUi"}, {"components", {{{"type", "TestRoomHud"}}}}});
        scene["objects"].push_back({{"name", "DeathMatch"}, {"components", {{{"type", "kv_CustomDeathMatch"}}}}});
        scene["objects"].push_back({{"name", "Chat"}, {"components", {{{"type", "NetworkView"}}, {{"type", "kv_ChatRoom"}}}}});
        root->Write("scenes/MatchTest.json", scene.dump());
        Load();
        Frame();
        cdm = engine::FindObjectOfType<kv_CustomDeathMatch>();
        chat = engine::FindObjectOfType<kv_ChatRoom>();
        hud = engine::FindObjectOfType<TestRoomHud>();
        ASSERT_NE(hud, nullptr);
        // The tests read the first call with front(), which needs a record that is not empty.
        ASSERT_FALSE(hud->calls.empty());
    }
    void SetLocalTeam(const char* team) { NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string(team)}}); }

    TestRoomHud* hud = nullptr;
    kv_CustomDeathMatch* cdm = nullptr;
    kv_ChatRoom* chat = nullptr;
};

TEST_F(RoomModes, InABrawlerLevelTheDeathMatchRegistersNothingAndHidesTheScorePanel) {
    LoadWith("BRAWLER");
    ASSERT_NE(cdm, nullptr);
    // The cast brings both pointers to the same base type before they are compared. With several
    // base classes, the address of the interface part can differ from that of the whole object.
    EXPECT_NE(kv_GameManager::Instance()->GameModeLogic.get(), static_cast<IGameMode*>(cdm));
    EXPECT_EQ(hud->calls.front(), "score panel off");
}

// Three kills by a Team1 player and three points for Team2 give 3:3. Had the value 5 been added
// each time, Team2 would stand at 15.
TEST_F(RoomModes, InACdmRoomKillsAndPointsScoreForTheTeamsAndATieHasNoWinner) {
    LoadWith("CDM");
    kv_GameManager* gm = kv_GameManager::Instance();
    ASSERT_EQ(gm->GameModeLogic.get(), static_cast<IGameMode*>(cdm));
    EXPECT_EQ(hud->calls.front(), "score panel on");
    // A kill scores for the local player's team, so the team has to be set before the kills.
    SetLocalTeam("Team1");
    for (int i = 0; i < 3; ++i) gm->OnLocalPlayerKill();
    for (int i = 0; i < 3; ++i) gm->SetPoint(5, Team::Team2); // a point adds 1, whatever its value
    EXPECT_EQ(hud->calls.back(), "scores 3:3");
    EXPECT_EQ(kv_CustomDeathMatch::GetWinnerTeam(), Team::None);
    // "None" is in the list because a tie reports Team::None as winner. Comparing that with the
    // player's team alone would make a player without a team the winner.
    for (const char* team : {"Team1", "Team2", "None"}) {
        SetLocalTeam(team);
        EXPECT_FALSE(cdm->isLocalPlayerWinner()) << "a tie is no one's win, also for " << team;
    }
    // Breaks the tie at 3:4.
    gm->SetPoint(1, Team::Team2);
    SetLocalTeam("Team2");
    EXPECT_EQ(kv_CustomDeathMatch::GetWinnerTeam(), Team::Team2);
    EXPECT_TRUE(cdm->isLocalPlayerWinner());
    // The offline room shows no round-end text and finishes no round at the goal.
    for (int i = 0; i < 200; ++i) gm->SetPoint(1, Team::Team2);
    gm->OnGameTimeFinish(false);
    // The whole record is searched, since a round end shown during the 200 points could be buried
    // under later score calls.
    for (const std::string& call : hud->calls) EXPECT_FALSE(call.starts_with("round end")) << call;
}

TEST_F(RoomModes, ChatLinesNameTargetAndSenderAndKeepTheLastSeven) {
    LoadWith("CDM");
    SetLocalTeam("Team1");
    ASSERT_EQ(chat->messages, std::vector<std::string>{""}) << "the chat starts with an empty line";
    platform::NetPlayer* me = NetworkClient::LocalPlayer();
    chat->Chat("hello", MessageTarget::All, me);
    EXPECT_EQ(chat->messages.back(), "[ALL] [" + me->NickName() + "]:hello");
    chat->Chat("from nobody", MessageTarget::All, nullptr);
    EXPECT_EQ(chat->messages.back(), "[ALL] [anonymous]:from nobody");
    const std::string name = me->NickName();
    // With no nickname the line falls back to "Player" and the actor number. The name is put back
    // afterwards, as later steps use the same player.
    me->SetNickName("");
    chat->Chat("team", MessageTarget::Team, me);
    EXPECT_EQ(chat->messages.back(), "[TEAM] [Player " + std::to_string(me->ActorNumber()) + "]:team");
    me->SetNickName(name);
    SetLocalTeam("Team2");
    // Dropping depends on the two teams being different: the local player has just moved to Team2,
    // while the sender below is set to Team1.
    const size_t before = chat->messages.size();
    platform::NetPlayer other = *me; // a player of Team1 sending to its team
    other.SetCustomProperties({{PropertiesKeys::TeamKey, std::string("Team1")}});
    chat->Chat("secret", MessageTarget::Team, &other);
    EXPECT_EQ(chat->messages.size(), before) << "another team's team line is dropped";

    for (int i = 1; i <= 8; ++i) chat->AddLine("line " + std::to_string(i));
    ASSERT_EQ(chat->messages.size(), 7u);
    EXPECT_EQ(chat->messages.front(), "line 2") << "the eighth line removed the first";
    EXPECT_EQ(hud->chatText.substr(0, 7), "line 2\n");
    EXPECT_EQ(hud->calls.back(), "chat shown");
    // A little over the 5 s delay, so that frame steps cannot leave the timer just short of it.
    RunSeconds(5.2f);
    EXPECT_EQ(hud->calls.back(), "chat hidden 2") << "hidden 5 s after the last line, fading over 2 s";
}

// Y opens the chat for the team and Return closes it. The second half skips the keys and calls
// SetChat directly, once without text to open and once with text to send.
TEST_F(RoomModes, TheChatKeysOpenAndCloseItAndASentLineArrivesEverywhere) {
    LoadWith("CDM");
    engine::GameObject* input = engine::Engine::Get().CreateGameObject("ChatInput");
    chat->InputUI = engine::Ref<engine::GameObject>(input);
    auto script = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::SetSource(script);
    // The offsets count from the current frame, which is why At(0) works again for Return after
    // two frames have run. The release comes one frame after the press, so Frame(2) covers both.
    script->At(0).Press(engine::KeyCode::Y);
    script->At(1).Release(engine::KeyCode::Y);
    Frame(2);
    EXPECT_TRUE(data->isChating);
    EXPECT_EQ(chat->messageTarget, MessageTarget::Team);
    EXPECT_TRUE(input->activeSelf());
    script->At(0).Press(engine::KeyCode::Return);
    script->At(1).Release(engine::KeyCode::Return);
    Frame(2);
    EXPECT_FALSE(data->isChating);
    EXPECT_FALSE(input->activeSelf());

    // Y left the target on the team, and the line expected below is addressed to all.
    chat->messageTarget = MessageTarget::All;
    chat->SetChat();
    chat->SetChat(std::string("gg"));
    EXPECT_EQ(chat->messages.back(), "[ALL] [" + NetworkClient::LocalPlayer()->NickName() + "]:gg");
    EXPECT_FALSE(data->isChating) << "sending closes the chat";
    chat->SetChat(std::string(""));
    // A sent empty line would end in "]:", so a last line still ending in "gg" shows that nothing
    // was added.
    EXPECT_EQ(chat->messages.back().substr(chat->messages.back().size() - 2), "gg") << "an empty line is not sent";
}

// The chatting flag lives in data, which is still read after the scene change, so an open chat
// must clear it on the way out. The chat pointer belongs to the scene being left and is not used
// after the load.
TEST_F(RoomModes, LeavingTheSceneWithTheChatOpenClearsTheFlag) {
    LoadWith("CDM");
    chat->SetChat();
    ASSERT_TRUE(data->isChating);
    engine::SceneManager::LoadScene("MainMenu");
    Frame(2);
    EXPECT_FALSE(data->isChating) << "the next scene takes attack and weapon input";
}

} // namespace
