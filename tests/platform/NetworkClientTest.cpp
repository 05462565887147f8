// The offline networking client: connection, rooms and their properties, callback
// targets, remote calls, networked objects and their view ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/network/NetworkClient.h"

using namespace engine;
using namespace platform;

namespace {

// Records every report as one line.
class Recorder : public INetworkCallbacks {
public:
    // Tests compare this whole vector, so it checks the order of reports and the absence of extra
    // ones as well as their content.
    std::vector<std::string> log;
    void OnConnectedToMaster() override { log.push_back("connected"); }
    void OnDisconnected(DisconnectCause cause) override { log.push_back(std::string("disconnected ") + ToString(cause)); }
    void OnCreatedRoom() override { log.push_back("created"); }
    void OnCreateRoomFailed(int code, const std::string& message) override {
        log.push_back("create failed " + std::to_string(code) + " " + message);
    }
    void OnJoinedRoom() override { log.push_back("joined"); }
    // Only the code is kept; the message is left out, so expected lines for a failed join end with
    // the number.
    void OnJoinRoomFailed(int code, const std::string&) override { log.push_back("join failed " + std::to_string(code)); }
    void OnLeftRoom() override { log.push_back("left"); }
    void OnRoomPropertiesUpdate(const PropertyTable& changed) override {
        // One line per changed key, in the table's own order, so an update of two properties adds
        // two lines.
        for (auto& [k, v] : changed) log.push_back("room " + k);
    }
    void OnPlayerPropertiesUpdate(NetPlayer* player, const PropertyTable& changed) override {
        for (auto& [k, v] : changed) log.push_back("player " + std::to_string(player->ActorNumber()) + " " + k);
    }
};

// A component that is also a callback target.
class TargetComponent : public Component, public INetworkCallbacks {
public:
    int calls = 0;
    void OnConnectedToMaster() override { ++calls; }
};

// Handler of remote calls, recording what it saw, also at Awake.
class RpcProbe : public Component {
public:
    std::vector<std::string> calls;
    // Starts false, so finding it true proves both that Awake ran and that the view already
    // belonged to the local player by then.
    bool mineAtAwake = false;
    MethodArgs dataAtAwake;
    RpcProbe() {
        RegisterMethod("Hit", [this](const MethodArgs& args) {
            // The call's info arrives as an extra last argument: a call sent with {5} is handled
            // as {5, info}, so index 0 is the 5 and index 1 the info. The handler therefore needs
            // at least that one argument.
            const RpcInfo info = MethodArg<RpcInfo>(args, args.size() - 1);
            calls.push_back("Hit " + std::to_string(MethodArg<int>(args, 0)) + " from " +
                            std::to_string(info.Sender ? info.Sender->ActorNumber() : 0) + " view " +
                            std::to_string(info.View ? info.View->ViewID : 0));
        });
    }
    void Awake() override {
        // Finds a view only if one is already on the object, which is why the template maker and
        // the tests add NetworkView before RpcProbe.
        if (auto* view = GetComponent<NetworkView>()) {
            mineAtAwake = view->IsMine();
            dataAtAwake = view->InstantiationData();
        }
    }
};

// Gives each test a new engine with one scene, a template maker for networked objects and a
// recorder registered as callback target. Reports are made inside the client's calls, so most
// tests compare the recorder's log straight after a call, without stepping the engine.
class NetworkClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Net", 0);
        NetworkClient::SetTemplateMaker([this](const std::string& name, const glm::vec3& p, const glm::quat& r) {
            made.push_back(name);
            // The cast gives both returns the type GameObject*, as the lambda's deduced return
            // type requires; a bare nullptr would not match the other return. This name lets a
            // test see what happens when no object can be made.
            if (name == "Missing") return static_cast<GameObject*>(nullptr);
            GameObject* go = CreateGameObject(name + "(Clone)");
            go->transform()->SetPositionAndRotation(p, r);
            go->AddComponent<NetworkView>();
            go->AddComponent<RpcProbe>();
            // A second view on a child shows whether ids are handed out over the whole hierarchy
            // and not just to the root.
            if (name == "TwoViews") {
                GameObject* child = CreateGameObject("Child");
                child->transform()->SetParent(go->transform());
                child->AddComponent<NetworkView>();
            }
            return go;
        });
        NetworkClient::AddCallbackTarget(&rec);
    }
    // The maker captures this fixture, so it must be taken out before the fixture is destroyed.
    void TearDown() override { NetworkClient::SetTemplateMaker(nullptr); }

    // An ASSERT in here leaves only this helper, not the test that called it; the test goes on
    // with the failure recorded.
    void EnterOfflineRoom(RoomOptions options = {}) {
        NetworkClient::SetOfflineMode(true);
        ASSERT_TRUE(NetworkClient::CreateRoom("Offline Room", options));
        ASSERT_TRUE(NetworkClient::InRoom());
        // Drops "connected", "created" and "joined", so a test that starts in a room sees only the
        // reports it causes itself.
        rec.log.clear();
    }

    Recorder rec;
    std::vector<std::string> made;
};

using Log = std::vector<std::string>;

TEST_F(NetworkClientTest, OfflineModeConnectsAtOnceAndNetworkTimeFollowsTheGameClock) {
    EXPECT_FALSE(NetworkClient::IsConnected());
    // Before connecting, the network time is zero.
    EXPECT_EQ(NetworkClient::Time(), 0.0);
    NetworkClient::SetOfflineMode(true);
    EXPECT_EQ(rec.log, Log{"connected"});
    EXPECT_TRUE(NetworkClient::IsConnected());
    EXPECT_FALSE(NetworkClient::IsMasterClient()); // master only once in a room
    // Advances the game by one second in steps of 0.02. The comparison allows a small error, as
    // the sum of such steps need not be exact.
    Engine::Get().Run(1.f, 0.02f);
    EXPECT_NEAR(NetworkClient::Time(), 1.0, 1e-6);
    NetworkClient::SetOfflineMode(true); // outside a room: connected to the master again
    EXPECT_EQ(rec.log, (Log{"connected", "connected"}));
    ASSERT_TRUE(NetworkClient::CreateRoom("R"));
    // The log is emptied after the room is made, so that the next call alone decides whether it
    // stays empty.
    rec.log.clear();
    NetworkClient::SetOfflineMode(true); // in a room: nothing changes
    EXPECT_TRUE(rec.log.empty());
    EXPECT_TRUE(NetworkClient::InRoom());
}

TEST_F(NetworkClientTest, CreatingTheOfflineRoomReportsCreatedThenJoinedAndMakesUsTheMaster) {
    NetworkClient::SetOfflineMode(true);
    NetworkClient::SetNickName("Offline Player");
    RoomOptions options;
    options.MaxPlayers = 4;
    // The text is wrapped in std::string so that the property is stored as a string, the kind it
    // is read back as below; the plain 9989 is stored as an int.
    options.CustomRoomProperties = {{"rGm", std::string("BRAWLER")}, {"rTr", 9989}};
    ASSERT_TRUE(NetworkClient::CreateRoom("Offline Room", options));
    // All three reports are in the log by the time CreateRoom returns, and "created" has to come
    // before "joined".
    EXPECT_EQ(rec.log, (Log{"connected", "created", "joined"}));
    NetRoom* room = NetworkClient::CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->Name(), "Offline Room");
    EXPECT_EQ(room->MaxPlayers(), 4);
    EXPECT_EQ(GetProperty<std::string>(room->CustomProperties(), "rGm"), "BRAWLER");
    EXPECT_EQ(GetProperty<int>(room->CustomProperties(), "rTr"), 9989);
    EXPECT_TRUE(NetworkClient::IsMasterClient());
    EXPECT_EQ(NetworkClient::LocalPlayer()->ActorNumber(), 1);
    EXPECT_EQ(NetworkClient::LocalPlayer()->NickName(), "Offline Player");
    EXPECT_EQ(NetworkClient::PlayerList().size(), 1u);
    // The player list includes the local player, the list of others does not: alone in the room,
    // that gives 1 and 0.
    EXPECT_TRUE(NetworkClient::PlayerListOthers().empty());
}

TEST_F(NetworkClientTest, MatchmakingRefusalsAndFaults) {
    // The return value tells whether the request was accepted, not how it ended. Unconnected, it
    // is refused with false; the faults set below return true and show their failure only through
    // callbacks.
    EXPECT_FALSE(NetworkClient::CreateRoom("R")); // not connected
    EXPECT_TRUE(Debug::CapturedContains("CreateRoom failed: the client is not connected.", LogType::Error, false));
    NetworkClient::SetOfflineMode(true);

    NetworkClient::SetFault(NetCall::CreateRoom, {NetFault::Kind::Fail, 32766, "Game exists"});
    EXPECT_TRUE(NetworkClient::CreateRoom("R"));
    EXPECT_FALSE(NetworkClient::InRoom());
    // With this fault the request is accepted but no callback follows, so the log compared below
    // has no line for it between the two failures.
    NetworkClient::SetFault(NetCall::CreateRoom, {NetFault::Kind::NeverAnswer, 0, ""});
    EXPECT_TRUE(NetworkClient::CreateRoom("R"));
    EXPECT_FALSE(NetworkClient::InRoom());
    NetworkClient::SetFault(NetCall::JoinRoom, {NetFault::Kind::Fail, 32758, "Game does not exist"});
    EXPECT_TRUE(NetworkClient::JoinRoom("R"));
    EXPECT_EQ(rec.log, (Log{"connected", "create failed 32766 Game exists", "join failed 32758"}));

    NetworkClient::ClearFaults();
    // Offline, joining works although no room of this name was ever created: both attempts above
    // ended without one.
    ASSERT_TRUE(NetworkClient::JoinRoom("R"));
    EXPECT_EQ(rec.log.back(), "joined");
    // Refused with false again, this time for a different reason than at the start: the client is
    // connected but already in a room.
    EXPECT_FALSE(NetworkClient::CreateRoom("Other")); // already in a room
}

TEST_F(NetworkClientTest, PropertiesKeepTheirKindAndChangesAreReported) {
    EnterOfflineRoom();
    NetRoom* room = NetworkClient::CurrentRoom();
    room->SetCustomProperties({{"RoomTime", 12.5f}, {"rTs", 1}});
    // An update merges into the table: "RoomTime" stays at 12.5, "rTs" goes from 1 to 2, and only
    // the key named in this call is reported again.
    room->SetCustomProperties({{"rTs", 2}});
    EXPECT_EQ(rec.log, (Log{"room RoomTime", "room rTs", "room rTs"}));
    const PropertyTable& p = room->CustomProperties();
    EXPECT_EQ(GetProperty<int>(p, "rTs"), 2);
    EXPECT_EQ(GetProperty<float>(p, "RoomTime"), 12.5f);
    // Reading with the wrong type gives nothing and does not convert, so callers must ask for the
    // kind that was stored.
    EXPECT_FALSE(GetProperty<int>(p, "RoomTime").has_value()); // a float is not an int
    EXPECT_FALSE(GetProperty<int>(p, "absent").has_value());
    // With a third argument, an absent key gives that fallback, here 7, in place of an empty
    // result.
    EXPECT_EQ(GetProperty<int>(p, "absent", 7), 7);

    struct Case {
        const char* key;
        PropertyValue value;
    };
    // One value of each kind a property can be read back as here, single and as a list; strings
    // are wrapped so that they are not taken for another kind.
    const Case kinds[] = {{"i", 3},
                          {"f", 0.5f},
                          {"s", std::string("x")},
                          {"b", true},
                          {"ai", std::vector<int>{1, 2}},
                          {"af", std::vector<float>{0.5f}},
                          {"as", std::vector<std::string>{"a", "b"}},
                          {"ab", std::vector<bool>{true, false}}};
    NetPlayer* me = NetworkClient::LocalPlayer();
    for (const Case& c : kinds) {
        me->SetCustomProperties({{c.key, c.value}});
        EXPECT_EQ(me->CustomProperties().at(c.key), c.value) << c.key;
    }
    // The last case was "ab", and the number 1 is the local player's actor number in the room.
    EXPECT_EQ(rec.log.back(), "player 1 ab");
}

TEST_F(NetworkClientTest, PlayerPropertiesOutsideARoomAreKeptWithoutReport) {
    // No room has been entered here, so there is nobody to report to, yet the value must still be
    // there to read.
    NetworkClient::LocalPlayer()->SetCustomProperties({{"Team", std::string("Team1")}});
    EXPECT_TRUE(rec.log.empty());
    EXPECT_EQ(GetProperty<std::string>(NetworkClient::LocalPlayer()->CustomProperties(), "Team"), "Team1");
}

TEST_F(NetworkClientTest, CallbackTargetsAreUniqueAndSkippedOnceRemovedOrDestroyed) {
    // The fixture has registered this recorder already; were it held twice, "connected" would
    // appear twice below.
    NetworkClient::AddCallbackTarget(&rec); // duplicate: still one report each
    auto* comp = CreateGameObject("T")->AddComponent<TargetComponent>();
    NetworkClient::AddCallbackTarget(comp);
    Engine::Get().DestroyImmediate(comp->gameObject()); // never called again, and dropped at the next report

    // A target that removes a later one during a report: the later one is not called.
    struct Remover : INetworkCallbacks {
        INetworkCallbacks* victim = nullptr;
        void OnConnectedToMaster() override { NetworkClient::RemoveCallbackTarget(victim); }
    } remover;
    Recorder victim;
    remover.victim = &victim;
    // The remover has to be registered ahead of its victim, so that the removal happens while the
    // report is still on its way to the later target.
    NetworkClient::AddCallbackTarget(&remover);
    NetworkClient::AddCallbackTarget(&victim);

    // One report now meets the duplicate, the destroyed component, the remover and its victim in a
    // single pass over the targets.
    NetworkClient::SetOfflineMode(true);
    EXPECT_EQ(rec.log, Log{"connected"});
    EXPECT_TRUE(victim.log.empty());
    EXPECT_FALSE(NetworkClient::IsCallbackTarget(&victim));
    EXPECT_FALSE(NetworkClient::IsCallbackTarget(comp));
    // The remover is a local of this test, so the client must let go of its address before it goes
    // out of scope.
    NetworkClient::RemoveCallbackTarget(&remover);
}

TEST_F(NetworkClientTest, RemoteCallsToUsRunAtOnceWithTheirInfoAndOthersReachNobody) {
    EnterOfflineRoom();
    GameObject* go = NetworkClient::Instantiate("Player", {}, {});
    ASSERT_NE(go, nullptr);
    auto* view = go->GetComponent<NetworkView>();
    auto* probe = go->GetComponent<RpcProbe>();

    struct Case {
        RpcTarget target;
        bool runsHere;
        bool buffered;
    };
    // The local player is alone and is the master, so a call to the master runs here and a call to
    // the others runs nowhere. Whether a call is buffered does not depend on whether it ran:
    // OthersBuffered is kept without running.
    const Case cases[] = {{RpcTarget::All, true, false},          {RpcTarget::AllBuffered, true, true},
                          {RpcTarget::AllViaServer, true, false}, {RpcTarget::AllBufferedViaServer, true, true},
                          {RpcTarget::MasterClient, true, false}, {RpcTarget::Others, false, false},
                          {RpcTarget::OthersBuffered, false, true}};
    // A running total, since the buffer is not emptied between cases: after the seven calls it is
    // 0, 1, 1, 2, 2, 2 and 3.
    size_t buffered = 0;
    for (const Case& c : cases) {
        // Cleared for each case, so a call left from the one before cannot count for a target that
        // should not run here.
        probe->calls.clear();
        view->RPC("Hit", c.target, {5});
        EXPECT_EQ(probe->calls.size(), c.runsHere ? 1u : 0u) << static_cast<int>(c.target);
        if (c.runsHere) {
            EXPECT_EQ(probe->calls[0], "Hit 5 from 1 view 1001");
        }
        buffered += c.buffered;
        EXPECT_EQ(NetworkClient::BufferedRpcs().size(), buffered) << static_cast<int>(c.target);
    }
    // The last entry comes from OthersBuffered, the case in which nothing ran on this client.
    EXPECT_EQ(NetworkClient::BufferedRpcs().back().method, "Hit");

    // An unknown method name is logged as an error and does not throw.
    view->RPC("Nope", RpcTarget::All);
    EXPECT_TRUE(Debug::CapturedContains("Remote call 'Nope' has no receiver", LogType::Error, false));
}

TEST_F(NetworkClientTest, RemoteCallOutsideARoomRunsLocallyWithAWarning) {
    GameObject* go = CreateGameObject("Loose");
    auto* view = go->AddComponent<NetworkView>();
    auto* probe = go->AddComponent<RpcProbe>();
    // Even a buffered target is only run locally here: with no room there is nothing to keep the
    // call for, and the buffer stays empty.
    view->RPC("Hit", RpcTarget::AllBuffered, {2});
    EXPECT_EQ(probe->calls.size(), 1u);
    EXPECT_TRUE(NetworkClient::BufferedRpcs().empty());
    EXPECT_TRUE(Debug::CapturedContains("outside a room", LogType::Warning, false));
}

TEST_F(NetworkClientTest, InstantiatedViewsGetIdsOwnerAndDataBeforeTheyWake) {
    EXPECT_EQ(NetworkClient::Instantiate("Player", {}, {}), nullptr); // no room
    EXPECT_TRUE(Debug::CapturedContains("the client is not in a room", LogType::Error, false));
    EnterOfflineRoom();

    // The last argument is the data handed to the new object; the zero before it has to be given
    // in order to reach it.
    GameObject* player = NetworkClient::Instantiate("Player", {1, 2, 3}, {}, 0, {std::string("Team1")});
    ASSERT_NE(player, nullptr);
    auto* view = player->GetComponent<NetworkView>();
    // The first object a player makes gets 1001, while the room objects below count from 1, so the
    // two kinds do not share ids.
    EXPECT_EQ(view->ViewID, 1001);
    EXPECT_EQ(view->OwnerActorNr, 1);
    EXPECT_TRUE(view->IsInstantiated());
    EXPECT_EQ(view->Owner(), NetworkClient::LocalPlayer());
    auto* probe = player->GetComponent<RpcProbe>();
    // The probe stored these at Awake, so id, owner and data had to be in place before the object
    // woke, although the template maker itself sets none of them.
    EXPECT_TRUE(probe->mineAtAwake);
    ASSERT_EQ(probe->dataAtAwake.size(), 1u);
    // The cast throws unless exactly a std::string was stored, which is why the data is wrapped in
    // one when passed.
    EXPECT_EQ(std::any_cast<std::string>(probe->dataAtAwake[0]), "Team1");
    EXPECT_EQ(player->transform()->position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(NetworkClient::GetView(1001), view);

    // Room objects belong to the room and not to a player. The root's view and the child's each
    // get an id, the root first: 1, then 2.
    GameObject* holder = NetworkClient::InstantiateRoomObject("TwoViews", {}, {});
    ASSERT_NE(holder, nullptr);
    auto views = holder->GetComponentsInChildren<NetworkView>(true);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->ViewID, 1);
    EXPECT_EQ(views[1]->ViewID, 2);
    EXPECT_TRUE(views[0]->IsRoomView());
    EXPECT_TRUE(views[0]->IsMine()); // the master controls room objects

    // When the maker returns null, the caller gets null and an error is logged, so the result
    // needs a check before use.
    EXPECT_EQ(NetworkClient::Instantiate("Missing", {}, {}), nullptr);
    EXPECT_TRUE(Debug::CapturedContains("the template could not be made", LogType::Error, false));
}

TEST_F(NetworkClientTest, SceneViewsTakeFreeIdsAndAClashIsReassigned) {
    auto* a = CreateGameObject("A")->AddComponent<NetworkView>();
    // In a running scene the view has its id as soon as the component is added, with no frame in
    // between.
    EXPECT_EQ(a->ViewID, 1);
    // Between BeginBuild and EndBuild the new view is not yet registered, which leaves time to
    // give it a fixed id, as a scene file would.
    Engine::Get().BeginBuild();
    auto* b = CreateGameObject("B")->AddComponent<NetworkView>();
    b->ViewID = 1; // designer id already taken
    Engine::Get().EndBuild();
    // The view that comes later gives way: 'A' holds 1, so 'B' gets the next free id, 2, and the
    // error names both objects.
    EXPECT_EQ(b->ViewID, 2);
    EXPECT_TRUE(Debug::CapturedContains("Network view id 1 of 'B' is already used by 'A'", LogType::Error, false));
}

TEST_F(NetworkClientTest, DestroyRemovesTheObjectItsViewAndItsBufferedCalls) {
    EnterOfflineRoom();
    GameObject* go = NetworkClient::Instantiate("Player", {}, {});
    go->GetComponent<NetworkView>()->RPC("Hit", RpcTarget::AllBuffered, {1});
    // Makes sure there is a buffered call to remove; otherwise the empty buffer checked later
    // would prove nothing.
    ASSERT_EQ(NetworkClient::BufferedRpcs().size(), 1u);

    GameObject* plain = CreateGameObject("Plain");
    // An object without a view is refused with false and an error.
    EXPECT_FALSE(NetworkClient::Destroy(plain));
    EXPECT_TRUE(Debug::CapturedContains("it has no network view", LogType::Error, false));

    // The raw pointer cannot tell whether its object still exists; the Ref can, and tests false
    // once the object is gone.
    Ref<GameObject> ref(go);
    EXPECT_TRUE(NetworkClient::Destroy(go));
    // The buffered calls are gone as soon as Destroy returns, before any frame has run.
    EXPECT_TRUE(NetworkClient::BufferedRpcs().empty());
    // The object and its view id are checked only after a step, which gives a deferred destruction
    // time to finish.
    Engine::Get().Step(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(NetworkClient::GetView(1001), nullptr);
}

TEST_F(NetworkClientTest, LeavingAndSwitchingOfflineOff) {
    EnterOfflineRoom();
    GameObject* go = NetworkClient::Instantiate("Player", {}, {});
    auto* view = go->GetComponent<NetworkView>();
    EXPECT_TRUE(NetworkClient::LeaveRoom());
    EXPECT_EQ(rec.log, Log{"left"});
    EXPECT_FALSE(NetworkClient::InRoom());
    // Control of the view ends with the room, although this test has not destroyed the object.
    EXPECT_FALSE(view->IsMine());
    // Leaving a room ends only the room; the connection stays, so another room can be made below
    // without connecting again.
    EXPECT_TRUE(NetworkClient::IsConnected());
    // A second leave has no room to act on and is refused with false.
    EXPECT_FALSE(NetworkClient::LeaveRoom());

    ASSERT_TRUE(NetworkClient::CreateRoom("Again"));
    rec.log.clear();
    // Switching off from inside a room does both steps itself, and in this order: first the room
    // is left, then the client disconnects.
    NetworkClient::SetOfflineMode(false);
    EXPECT_EQ(rec.log, (Log{"left", "disconnected DisconnectByClientLogic"}));
    EXPECT_FALSE(NetworkClient::IsConnected());
    EXPECT_FALSE(NetworkClient::OfflineMode());
}

} // namespace
