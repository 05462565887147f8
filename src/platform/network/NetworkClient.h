#pragma once
// The room-based networking client, as the game uses it: only ever the master of an
// offline room. Offline mode counts as connected (to the master server) at once; rooms
// are local; remote calls to all clients run here synchronously and calls to the others
// reach nobody. There is no online server: switching offline mode off leaves the client
// disconnected.
//
// Callbacks are reported synchronously, inside the call that causes them, to the
// callback targets in registration order (a snapshot taken when the report begins).
// The state lives with the engine instance, so Engine::Reset() starts a fresh client.
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkCallbacks.h"
#include "platform/network/NetworkTypes.h"
#include "platform/network/NetworkView.h"

namespace engine {
class GameObject;
}

namespace platform {

// Calls that can be told to fail, for tests of the callers' failure paths.
enum class NetCall { CreateRoom, JoinRoom };

struct NetFault {
    enum class Kind { None, Fail, NeverAnswer };
    Kind kind = Kind::None;
    int code = 0;
    std::string message;
};

// A remote call kept by the room for players joining later.
struct BufferedRpc {
    int viewId = 0;
    std::string method;
    RpcTarget target = RpcTarget::AllBuffered;
    engine::MethodArgs args;
};

class NetworkClient {
public:
    // connection
    static bool OfflineMode();
    // On, outside a room: connected to the master at once (OnConnectedToMaster), also when
    // it was on already. Off, from offline: the room (if any) is left and the client
    // disconnects (OnLeftRoom, OnDisconnected).
    static void SetOfflineMode(bool offline);
    static bool IsConnected();
    static bool IsConnectedAndReady();
    static void Disconnect();

    // The client's message queue: stopped, remote calls from other clients wait. Calls of
    // this client to itself are local and run regardless.
    static bool IsMessageQueueRunning();
    static void SetMessageQueueRunning(bool running);

    static const std::string& NickName();
    static void SetNickName(const std::string& name);
    static NetPlayer* LocalPlayer();

    // matchmaking (offline: the room is made here; OnCreatedRoom, OnJoinedRoom)
    static bool CreateRoom(const std::string& name, const RoomOptions& options = {});
    static bool JoinRoom(const std::string& name);
    static bool LeaveRoom();
    static bool InRoom();
    static NetRoom* CurrentRoom();
    static bool IsMasterClient();
    static std::vector<NetPlayer*> PlayerList();
    static std::vector<NetPlayer*> PlayerListOthers();

    // Seconds of the shared network clock (offline: the game clock); 0 when not connected.
    static double Time();

    // Networked objects: made from the template named `templateName` with their views'
    // ids and owner set before the objects wake, so Awake can read IsMine and the data.
    // Null (with an error) outside a room, for a room object when not the master, or when
    // the template cannot be made.
    static engine::GameObject* Instantiate(const std::string& templateName, const glm::vec3& position,
                                           const glm::quat& rotation, int group = 0, engine::MethodArgs data = {});
    static engine::GameObject* InstantiateRoomObject(const std::string& templateName, const glm::vec3& position,
                                                     const glm::quat& rotation, int group = 0,
                                                     engine::MethodArgs data = {});
    // Removes a networked object (at the end of the frame) with its buffered calls.
    // Refused, with an error, for an object without a view or one this client does not control.
    static bool Destroy(engine::GameObject* object);

    static NetworkView* GetView(int viewId);
    static const std::vector<BufferedRpc>& BufferedRpcs();

    // callback targets (no duplicates; a target removed during a report is not called after)
    static void AddCallbackTarget(INetworkCallbacks* target);
    static void RemoveCallbackTarget(INetworkCallbacks* target);
    static bool IsCallbackTarget(const INetworkCallbacks* target);

    // faults
    static void SetFault(NetCall call, NetFault fault);
    static void ClearFaults();

    // How templates become objects; an empty maker restores the default, the engine's template library.
    using TemplateMaker = std::function<engine::GameObject*(const std::string& templateName, const glm::vec3& position,
                                                            const glm::quat& rotation)>;
    static void SetTemplateMaker(TemplateMaker maker);

private:
    friend class NetworkView;
    friend class NetPlayer;
    friend class NetRoom;
    static engine::GameObject* InstantiateAs(int owner, const std::string& templateName, const glm::vec3& position,
                                             const glm::quat& rotation, engine::MethodArgs data);
    static void RegisterView(NetworkView* view);
    static void UnregisterView(NetworkView* view);
    static void SendRpc(NetworkView* view, const std::string& method, RpcTarget target, engine::MethodArgs args);
};

} // namespace platform
