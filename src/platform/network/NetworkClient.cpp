/*
 * Plays the networking client inside one process, with the local player as sole member and master
 * of the room. SetOfflineMode(true) connects, CreateRoom or JoinRoom then enters a room, and only
 * there can objects be instantiated. Each networked object carries views, which are registered
 * under ids; a remote call on a view becomes a message to its own game object. Nearly everything
 * lives in one NetworkState, and each change is reported to the callback targets before the call
 * that made it returns, so handlers can call back into the client in the middle of an operation.
 */
#include "platform/network/NetworkClient.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"

namespace platform {

namespace {
// View ids: owner actor number x kViewIdsPerOwner + n, n in [1, kViewIdsPerOwner).
// Room and scene objects use owner 0.
constexpr int kViewIdsPerOwner = 1000;
// Differs from 0, the owner of room objects, and from -1, the number outside a room. This player's
// view ids run from 1001 to 1999.
constexpr int kOfflineActorNumber = 1;
} // namespace

// Everything a client keeps, held by the engine so that Engine::Reset() drops it.
struct NetworkState : engine::EngineSystem {
    struct Target {
        INetworkCallbacks* callbacks = nullptr;
        // Shared, so that `alive` can still be read once the object is gone and `callbacks` must
        // not be touched.
        std::shared_ptr<engine::LifeBlock> life; // set when the target is an engine object
    };

    bool offline = false;
    bool connected = false;
    bool messageQueueRunning = true;
    NetPlayer local;
    // Null means outside a room; the other methods test this pointer instead of a separate flag.
    std::unique_ptr<NetRoom> room;
    std::vector<Target> targets;
    std::map<int, engine::Ref<NetworkView>> views;
    std::vector<BufferedRpc> buffered;
    std::map<NetCall, NetFault> faults;

    NetworkState() { local.isLocal_ = true; }

    static NetworkState& Get() { return engine::Engine::Get().System<NetworkState>(); }

    bool IsTarget(const INetworkCallbacks* t) const {
        return std::any_of(targets.begin(), targets.end(), [&](const Target& e) { return e.callbacks == t; });
    }

    // Reports to every live target, in registration order. A target removed or destroyed
    // meanwhile is not called.
    template <class F>
    void Report(F call) {
        // Handlers may add or remove targets, which would upset a loop over `targets` itself. A
        // target added during a report is first called by the next one.
        const auto snapshot = targets;
        for (const Target& t : snapshot) {
            if (t.life && !t.life->alive) continue;
            // The copy may hold a target that an earlier handler removed. For one without a life
            // block this is the only guard against calling it after it has gone.
            if (!IsTarget(t.callbacks)) continue;
            call(*t.callbacks);
        }
        std::erase_if(targets, [](const Target& t) { return t.life && !t.life->alive; });
    }

    NetFault Fault(NetCall call) const {
        auto it = faults.find(call);
        return it == faults.end() ? NetFault{} : it->second;
    }

    // An id is free when it has no entry, when its entry no longer leads to a view, or when
    // `except` itself holds it, so a view never clashes with itself.
    bool ViewIdFree(int id, const NetworkView* except) const {
        auto it = views.find(id);
        return it == views.end() || !it->second || it->second.get() == except;
    }

    // Gives the lowest free id: with 1001 and 1003 taken, owner 1 gets 1002. Ids of views that are
    // gone are used again. The result is 0, which means no id, once all 999 are taken.
    int AllocateViewId(int owner, const NetworkView* view) const {
        for (int n = 1; n < kViewIdsPerOwner; ++n) {
            const int id = owner * kViewIdsPerOwner + n;
            if (ViewIdFree(id, view)) return id;
        }
        return 0;
    }

    // The view registered first keeps a disputed id and the later one gets another from its
    // owner's range. If none is left, registered_ stays false, so Awake tries again and OnDestroy
    // has nothing to undo.
    void Register(NetworkView* view) {
        if (view->ViewID != 0 && !ViewIdFree(view->ViewID, view)) {
            NetworkView* other = views[view->ViewID].get();
            engine::Debug::LogError("Network view id " + std::to_string(view->ViewID) + " of '" +
                                    view->gameObject()->name + "' is already used by '" + other->gameObject()->name +
                                    "'; a free id is given instead.");
            view->ViewID = 0;
        }
        if (view->ViewID == 0) view->ViewID = AllocateViewId(view->OwnerActorNr, view);
        if (view->ViewID == 0) {
            engine::Debug::LogError("No free network view id for '" + view->gameObject()->name + "'.");
            return;
        }
        views[view->ViewID] = engine::Ref<NetworkView>(view);
        view->registered_ = true;
    }

    // Changes state only; the callers report afterwards, so that handlers find the room complete.
    void EnterRoom(const std::string& name, const RoomOptions& options) {
        room = std::make_unique<NetRoom>();
        room->name_ = name;
        room->isOpen_ = options.IsOpen;
        room->isVisible_ = options.IsVisible;
        room->maxPlayers_ = options.MaxPlayers;
        room->properties_ = options.CustomRoomProperties;
        local.actorNumber_ = kOfflineActorNumber;
        // The room points at the player held in this state, whose nickname and properties
        // therefore carry over from room to room.
        room->players_ = {&local};
        room->master_ = &local;
    }

    // Views stay registered, as leaving does not destroy their objects. With the actor number back
    // at -1, objects owned by actor 1 stop being this client's until it enters a room again.
    void ExitRoom() {
        room.reset();
        buffered.clear();
        local.actorNumber_ = -1;
    }
};

namespace {
// Looked up on each call: a reference kept across Engine::Reset() would dangle.
NetworkState& S() { return NetworkState::Get(); }

engine::GameObject* FromTemplateLibrary(const std::string& name, const glm::vec3& position, const glm::quat& rotation) {
    return engine::Instantiate(name, position, rotation);
}

// A function static, unlike the rest of the state, so a maker that was set survives
// Engine::Reset() until SetTemplateMaker replaces it.
NetworkClient::TemplateMaker& Maker() {
    static NetworkClient::TemplateMaker maker = FromTemplateLibrary;
    return maker;
}
} // namespace

bool IsBuffered(RpcTarget target) {
    return target == RpcTarget::AllBuffered || target == RpcTarget::OthersBuffered ||
           target == RpcTarget::AllBufferedViaServer;
}

const char* ToString(DisconnectCause cause) {
    switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::Exception: return "Exception";
    }
    return "None";
}

// ---------------------------------------------------------------- players and rooms

bool NetPlayer::IsMasterClient() const {
    const NetRoom* room = S().room.get();
    return room && room->MasterClient() == this;
}

// Keys not named in `changes` keep their values: {a:1, b:2} changed by {b:3} becomes {a:1, b:3},
// and targets receive only {b:3}. Outside a room the values are stored without a report.
void NetPlayer::SetCustomProperties(const PropertyTable& changes) {
    for (auto& [key, value] : changes) properties_[key] = value;
    NetworkState& s = S();
    if (!s.room) return;
    s.Report([&](INetworkCallbacks& t) { t.OnPlayerPropertiesUpdate(this, changes); });
}

void NetRoom::SetCustomProperties(const PropertyTable& changes) {
    for (auto& [key, value] : changes) properties_[key] = value;
    // Comes last because a handler may leave the room, which deletes this object; no member may be
    // used after it.
    S().Report([&](INetworkCallbacks& t) { t.OnRoomPropertiesUpdate(changes); });
}

// ---------------------------------------------------------------- connection

bool NetworkClient::OfflineMode() { return S().offline; }

void NetworkClient::SetOfflineMode(bool offline) {
    NetworkState& s = S();
    if (offline) {
        // Outside a room this (re)connects to the master, also when offline already: a level
        // loaded after its room was left gets its connected-to-master report.
        if (s.room) return;
        // Both flags are set before the report, so a handler of OnConnectedToMaster can create or
        // join a room at once.
        s.offline = true;
        s.connected = true;
        s.Report([](INetworkCallbacks& t) { t.OnConnectedToMaster(); });
    } else if (s.offline) {
        Disconnect();
    }
}

bool NetworkClient::IsConnected() { return S().connected; }
bool NetworkClient::IsConnectedAndReady() { return S().connected; }

// Reports leaving the room first and the disconnection second. Handlers of OnLeftRoom still see a
// connected client, those of OnDisconnected no longer do. A call while not connected does nothing.
void NetworkClient::Disconnect() {
    NetworkState& s = S();
    if (!s.connected) return;
    if (s.room) {
        s.ExitRoom();
        s.Report([](INetworkCallbacks& t) { t.OnLeftRoom(); });
    }
    s.offline = false;
    s.connected = false;
    s.Report([](INetworkCallbacks& t) { t.OnDisconnected(DisconnectCause::DisconnectByClientLogic); });
}

bool NetworkClient::IsMessageQueueRunning() { return S().messageQueueRunning; }
void NetworkClient::SetMessageQueueRunning(bool running) { S().messageQueueRunning = running; }

const std::string& NetworkClient::NickName() { return S().local.nickName_; }
void NetworkClient::SetNickName(const std::string& name) { S().local.nickName_ = name; }
NetPlayer* NetworkClient::LocalPlayer() { return &S().local; }

// ---------------------------------------------------------------- matchmaking

bool NetworkClient::CreateRoom(const std::string& name, const RoomOptions& options) {
    NetworkState& s = S();
    if (!s.connected) {
        engine::Debug::LogError("CreateRoom failed: the client is not connected.");
        return false;
    }
    if (s.room) {
        engine::Debug::LogError("CreateRoom failed: the client is already in room '" + s.room->name_ + "'.");
        return false;
    }
    // Taken by value, so the code and message stay valid if a handler clears or replaces the
    // faults during the report.
    const NetFault fault = s.Fault(NetCall::CreateRoom);
    // The result tells whether the request was accepted, not whether it succeeded: a request that
    // is never answered, or one that fails through the callback, also returns true.
    if (fault.kind == NetFault::Kind::NeverAnswer) return true;
    if (fault.kind == NetFault::Kind::Fail) {
        s.Report([&](INetworkCallbacks& t) { t.OnCreateRoomFailed(fault.code, fault.message); });
        return true;
    }
    s.EnterRoom(name, options);
    s.Report([](INetworkCallbacks& t) { t.OnCreatedRoom(); });
    // A handler of OnCreatedRoom may already have left the room, and then there is no joining to
    // report.
    if (s.room) s.Report([](INetworkCallbacks& t) { t.OnJoinedRoom(); });
    return true;
}

// Follows the same steps and result rule as CreateRoom, but the room has default options and
// OnCreatedRoom is not reported.
bool NetworkClient::JoinRoom(const std::string& name) {
    NetworkState& s = S();
    if (!s.connected) {
        engine::Debug::LogError("JoinRoom failed: the client is not connected.");
        return false;
    }
    if (s.room) {
        engine::Debug::LogError("JoinRoom failed: the client is already in room '" + s.room->name_ + "'.");
        return false;
    }
    const NetFault fault = s.Fault(NetCall::JoinRoom);
    if (fault.kind == NetFault::Kind::NeverAnswer) return true;
    if (fault.kind == NetFault::Kind::Fail) {
        s.Report([&](INetworkCallbacks& t) { t.OnJoinRoomFailed(fault.code, fault.message); });
        return true;
    }
    // Offline there is no server to hold other rooms: joining enters a room of that name.
    s.EnterRoom(name, RoomOptions{});
    s.Report([](INetworkCallbacks& t) { t.OnJoinedRoom(); });
    return true;
}

bool NetworkClient::LeaveRoom() {
    NetworkState& s = S();
    if (!s.room) {
        engine::Debug::LogWarning("LeaveRoom: the client is not in a room.");
        return false;
    }
    // The room is gone before the report, so a handler of OnLeftRoom can enter another one
    // straight away; the connection stays up.
    s.ExitRoom();
    s.Report([](INetworkCallbacks& t) { t.OnLeftRoom(); });
    return true;
}

bool NetworkClient::InRoom() { return S().room != nullptr; }
NetRoom* NetworkClient::CurrentRoom() { return S().room.get(); }
bool NetworkClient::IsMasterClient() { return S().local.IsMasterClient(); }

std::vector<NetPlayer*> NetworkClient::PlayerList() {
    NetworkState& s = S();
    return s.room ? s.room->players_ : std::vector<NetPlayer*>{};
}

std::vector<NetPlayer*> NetworkClient::PlayerListOthers() {
    std::vector<NetPlayer*> out;
    for (NetPlayer* p : PlayerList())
        if (!p->IsLocal()) out.push_back(p);
    return out;
}

double NetworkClient::Time() { return S().connected ? engine::Time::timeAsDouble() : 0.0; }

// ---------------------------------------------------------------- networked objects

void NetworkClient::SetTemplateMaker(TemplateMaker maker) {
    // An empty maker brings back the template library, so Maker() can be called without a test.
    Maker() = maker ? std::move(maker) : TemplateMaker(FromTemplateLibrary);
}

engine::GameObject* NetworkClient::InstantiateAs(int owner, const std::string& templateName, const glm::vec3& position,
                                                 const glm::quat& rotation, engine::MethodArgs data) {
    NetworkState& s = S();
    if (!s.room) {
        engine::Debug::LogError("Failed to instantiate '" + templateName + "': the client is not in a room.");
        return nullptr;
    }
    engine::Engine& e = engine::Engine::Get();
    // Views get their ids and data before any component of the copy wakes.
    e.BeginBuild();
    engine::GameObject* go = Maker()(templateName, position, rotation);
    if (go) {
        for (NetworkView* view : go->GetComponentsInChildren<NetworkView>(true)) {
            view->OwnerActorNr = owner;
            // The copy brings along the id stored in its template; clearing it makes Register
            // assign a new one instead of reporting a clash. Two views made by actor 1 with no ids
            // taken get 1001 and 1002.
            view->ViewID = 0;
            view->instantiated_ = true;
            // Copied, not moved, because each view of the object needs the data.
            view->instantiationData_ = data;
            s.Register(view);
        }
        // Only a warning, and the object is still returned, but Destroy will refuse it because it
        // looks for a view on the root.
        if (!go->GetComponent<NetworkView>())
            engine::Debug::LogWarning("Instantiated '" + templateName + "' has no network view on its root.");
    }
    // Reached also when the maker returned null, so that BeginBuild is matched on both paths.
    e.EndBuild();
    if (!go) engine::Debug::LogError("Failed to instantiate '" + templateName + "': the template could not be made.");
    return go;
}

engine::GameObject* NetworkClient::Instantiate(const std::string& templateName, const glm::vec3& position,
                                               const glm::quat& rotation, int /*group*/, engine::MethodArgs data) {
    // Outside a room the owner would be -1, but InstantiateAs refuses the call before using it.
    return InstantiateAs(S().local.actorNumber_, templateName, position, rotation, std::move(data));
}

engine::GameObject* NetworkClient::InstantiateRoomObject(const std::string& templateName, const glm::vec3& position,
                                                         const glm::quat& rotation, int /*group*/,
                                                         engine::MethodArgs data) {
    // Without a room the call goes on to InstantiateAs, which reports that as the cause instead of
    // the missing master role.
    if (S().room && !IsMasterClient()) {
        engine::Debug::LogError("Failed to instantiate room object '" + templateName + "': only the master client may.");
        return nullptr;
    }
    // Owner 0 gives the views ids from 1 to 999, and makes them belong to whoever is master.
    return InstantiateAs(0, templateName, position, rotation, std::move(data));
}

bool NetworkClient::Destroy(engine::GameObject* object) {
    if (!object) return false;
    NetworkView* view = object->GetComponent<NetworkView>();
    if (!view) {
        engine::Debug::LogError("Failed to network-destroy '" + object->name + "': it has no network view.");
        return false;
    }
    NetworkState& s = S();
    // Ownership is checked only in a room. After leaving, IsMine is false for owners 0 and 1
    // alike, and objects left over from the room could not be destroyed.
    if (s.room && !view->IsMine()) {
        engine::Debug::LogError("Failed to network-destroy '" + object->name +
                                "': this client is neither its owner nor the master client.");
        return false;
    }
    // Views on child objects have ids and buffered calls of their own, so the whole hierarchy is
    // cleared, not just the root.
    for (NetworkView* v : object->GetComponentsInChildren<NetworkView>(true)) {
        const int id = v->ViewID;
        std::erase_if(s.buffered, [id](const BufferedRpc& r) { return r.viewId == id; });
    }
    engine::Destroy(object);
    return true;
}

NetworkView* NetworkClient::GetView(int viewId) {
    NetworkState& s = S();
    // Uses find, as indexing the map would add an empty entry for each unknown id asked about.
    auto it = s.views.find(viewId);
    return it == s.views.end() ? nullptr : it->second.get();
}

const std::vector<BufferedRpc>& NetworkClient::BufferedRpcs() { return S().buffered; }

void NetworkClient::RegisterView(NetworkView* view) { S().Register(view); }

void NetworkClient::UnregisterView(NetworkView* view) {
    NetworkState& s = S();
    auto it = s.views.find(view->ViewID);
    // The entry goes only if it is this view's or leads nowhere; if another live view now holds
    // the id, that view must stay reachable.
    if (it != s.views.end() && (it->second.get() == view || !it->second)) s.views.erase(it);
    const int id = view->ViewID;
    std::erase_if(s.buffered, [id](const BufferedRpc& r) { return r.viewId == id; });
    view->registered_ = false;
}

// With one player, a call either runs here at once or not at all. In a room the buffered targets
// are also recorded, so OthersBuffered leaves a record without running anything.
void NetworkClient::SendRpc(NetworkView* view, const std::string& method, RpcTarget target, engine::MethodArgs args) {
    NetworkState& s = S();
    if (!s.room)
        engine::Debug::LogWarning("Remote call '" + method + "' outside a room: it runs on this client only, if at all.");
    else if (IsBuffered(target))
        s.buffered.push_back(BufferedRpc{view->ViewID, method, target, args});

    bool local = false;
    switch (target) {
    case RpcTarget::All:
    case RpcTarget::AllBuffered:
    case RpcTarget::AllViaServer:
    case RpcTarget::AllBufferedViaServer: local = true; break;
    // Outside a room nobody is master, so the call runs here instead of being lost.
    case RpcTarget::MasterClient: local = !s.room || s.local.IsMasterClient(); break;
    case RpcTarget::Others:
    case RpcTarget::OthersBuffered: local = false; break;
    }
    if (!local) return;
    // The receiver gets the call info as an extra last argument: a call sent with {5} arrives as 5
    // followed by the info.
    args.emplace_back(RpcInfo{&s.local, view, Time()});
    if (!view->gameObject()->SendMessage(method, args, false))
        engine::Debug::LogError("Remote call '" + method + "' has no receiver on '" + view->gameObject()->name +
                                "' (view " + std::to_string(view->ViewID) + ").");
}

// ---------------------------------------------------------------- callback targets

void NetworkClient::AddCallbackTarget(INetworkCallbacks* target) {
    NetworkState& s = S();
    // Adding a target twice has no effect; a second entry would make it receive each report twice.
    if (!target || s.IsTarget(target)) return;
    NetworkState::Target t;
    t.callbacks = target;
    // The interface is unrelated to engine::Object, hence the run-time cast. A target that is not
    // an engine object has no life block and must be removed before it is deleted.
    if (auto* object = dynamic_cast<engine::Object*>(target)) t.life = object->Life();
    s.targets.push_back(std::move(t));
}

void NetworkClient::RemoveCallbackTarget(INetworkCallbacks* target) {
    std::erase_if(S().targets, [&](const NetworkState::Target& t) { return t.callbacks == target; });
}

bool NetworkClient::IsCallbackTarget(const INetworkCallbacks* target) { return S().IsTarget(target); }

// A fault applies to every such call until it is replaced or cleared; it is not used up by the
// first.
void NetworkClient::SetFault(NetCall call, NetFault fault) { S().faults[call] = std::move(fault); }
void NetworkClient::ClearFaults() { S().faults.clear(); }

// ---------------------------------------------------------------- views

bool NetworkView::IsMine() const {
    NetworkState& s = S();
    // Room objects have no fixed owner: they belong to the current master, and to nobody outside a
    // room.
    if (OwnerActorNr == 0) return s.local.IsMasterClient();
    return OwnerActorNr == s.local.ActorNumber();
}

// Null for room objects even inside a room, since no player has actor number 0.
NetPlayer* NetworkView::Owner() const {
    NetworkState& s = S();
    if (!s.room) return nullptr;
    for (NetPlayer* p : s.room->Players())
        if (p->ActorNumber() == OwnerActorNr) return p;
    return nullptr;
}

void NetworkView::RPC(const std::string& method, RpcTarget target, engine::MethodArgs args) {
    NetworkClient::SendRpc(this, method, target, std::move(args));
}

void NetworkView::Awake() {
    // Views made by InstantiateAs are registered before they wake; this serves the others, such as
    // those placed in a scene.
    if (!registered_) NetworkClient::RegisterView(this);
}

void NetworkView::OnDestroy() {
    if (registered_) NetworkClient::UnregisterView(this);
}

} // namespace platform

namespace platform {

// Exposes the two values that Register starts from, a view's id and its owner. The registration
// flag and instantiation data are set at run time and are not listed.
void RegisterNetworkTypes() {
    engine::ComponentRegistry::Get()
        .Register<NetworkView>("NetworkView")
        .Field("ViewID", &NetworkView::ViewID)
        .Field("OwnerActorNr", &NetworkView::OwnerActorNr);
}

} // namespace platform
