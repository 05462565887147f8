#pragma once
// A player of the networking client's room. The local player exists from start-up; its
// actor number is assigned when it enters a room.
#include <string>

#include "platform/network/NetworkTypes.h"

namespace platform {

class NetPlayer {
public:
    int ActorNumber() const { return actorNumber_; }
    bool IsLocal() const { return isLocal_; }
    bool IsMasterClient() const;

    const std::string& NickName() const { return nickName_; }
    void SetNickName(const std::string& name) { nickName_ = name; }

    const PropertyTable& CustomProperties() const { return properties_; }
    // Merges `changes` into the properties. In a room the change is reported to every
    // callback target (OnPlayerPropertiesUpdate) before this returns.
    void SetCustomProperties(const PropertyTable& changes);

private:
    friend class NetworkClient;
    friend struct NetworkState;
    int actorNumber_ = -1;
    bool isLocal_ = false;
    std::string nickName_;
    PropertyTable properties_;
};

} // namespace platform
