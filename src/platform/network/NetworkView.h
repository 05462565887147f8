#pragma once
// The networked identity of a scene object: a view id unique in the room, an owner, the
// data it was instantiated with, and the entry point of remote calls by method name.
#include <string>

#include "engine/Component.h"
#include "platform/network/NetworkTypes.h"

namespace platform {

class NetworkView : public engine::Component {
public:
    // Scene views may carry a designer id; 0 gets a free id of the room range at Awake.
    int ViewID = 0;
    // 0: a room object, controlled by the master client.
    int OwnerActorNr = 0;

    bool IsRoomView() const { return OwnerActorNr == 0; }
    // Controlled by this client: its own object, or a room object while it is the master.
    bool IsMine() const;
    NetPlayer* Owner() const;
    // Created through NetworkClient::Instantiate / InstantiateRoomObject (not placed in a scene).
    bool IsInstantiated() const { return instantiated_; }
    const engine::MethodArgs& InstantiationData() const { return instantiationData_; }

    // Calls `method` (registered by name on a component of this object) on the targets.
    // Targets that include this client run it here and now; the others reach nobody,
    // since no other client is ever in the room. Buffered calls are recorded by the room.
    void RPC(const std::string& method, RpcTarget target, engine::MethodArgs args = {});

    void Awake() override;
    void OnDestroy() override;

private:
    friend class NetworkClient;
    friend struct NetworkState;
    bool instantiated_ = false;
    bool registered_ = false;
    engine::MethodArgs instantiationData_;
};

// Registers the client's component types with the scene loader.
void RegisterNetworkTypes();

} // namespace platform
