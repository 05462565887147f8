#pragma once
// The room the local client is in: its name, options and custom properties.
#include <string>
#include <vector>

#include "platform/network/NetworkTypes.h"

namespace platform {

class NetRoom {
public:
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return isOpen_; }
    bool IsVisible() const { return isVisible_; }
    void SetIsOpen(bool open) { isOpen_ = open; }
    void SetIsVisible(bool visible) { isVisible_ = visible; }
    int MaxPlayers() const { return maxPlayers_; }
    int PlayerCount() const { return static_cast<int>(players_.size()); }
    const std::vector<NetPlayer*>& Players() const { return players_; }
    NetPlayer* MasterClient() const { return master_; }

    const PropertyTable& CustomProperties() const { return properties_; }
    // Merges `changes` into the properties and reports them to every callback target
    // (OnRoomPropertiesUpdate) before this returns.
    void SetCustomProperties(const PropertyTable& changes);

private:
    friend class NetworkClient;
    friend struct NetworkState;
    std::string name_;
    bool isOpen_ = true;
    bool isVisible_ = true;
    int maxPlayers_ = 0;
    PropertyTable properties_;
    std::vector<NetPlayer*> players_;
    NetPlayer* master_ = nullptr;
};

} // namespace platform
