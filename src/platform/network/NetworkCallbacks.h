#pragma once
// What the networking client reports to its callback targets. Targets override what they
// listen to. A target that is an engine object is skipped once it has been destroyed.
#include <string>

#include "platform/network/NetworkTypes.h"

namespace platform {

class INetworkCallbacks {
public:
    virtual ~INetworkCallbacks() = default;

    // connection
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause /*cause*/) {}
    // matchmaking
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    // in the room
    virtual void OnPlayerEnteredRoom(NetPlayer* /*player*/) {}
    virtual void OnPlayerLeftRoom(NetPlayer* /*player*/) {}
    virtual void OnRoomPropertiesUpdate(const PropertyTable& /*changed*/) {}
    virtual void OnPlayerPropertiesUpdate(NetPlayer* /*player*/, const PropertyTable& /*changed*/) {}
    virtual void OnMasterClientSwitched(NetPlayer* /*newMaster*/) {}
};

} // namespace platform
