/*
 * Forwards the networking client's room callbacks to the static events of kv_RoomCallbacks. One
 * relay object receives them and invokes the matching event with the same arguments, so handlers
 * hear nothing until Bind has made it a target.
 */
#include "framework/match/kv_RoomCallbacks.h"

#include "platform/network/NetworkClient.h"

namespace {
class Relay final : public platform::INetworkCallbacks {
public:
    void OnPlayerEnteredRoom(platform::NetPlayer* p) override { kv_RoomCallbacks::onPlayerEnteredRoom.Invoke(p); }
    void OnPlayerLeftRoom(platform::NetPlayer* p) override { kv_RoomCallbacks::onPlayerLeftRoom.Invoke(p); }
    void OnRoomPropertiesUpdate(const platform::PropertyTable& changed) override {
        kv_RoomCallbacks::onRoomPropertiesUpdate.Invoke(changed);
    }
    void OnPlayerPropertiesUpdate(platform::NetPlayer* p, const platform::PropertyTable& changed) override {
        kv_RoomCallbacks::onPlayerPropertiesUpdate.Invoke(p, changed);
    }
    void OnMasterClientSwitched(platform::NetPlayer* p) override { kv_RoomCallbacks::onMasterClientSwitched.Invoke(p); }
    void OnLeftRoom() override { kv_RoomCallbacks::onLeftRoom.Invoke(); }
};

// Lives as long as the program, so the pointer Bind gives to the client doesn't dangle when a
// level unloads.
Relay g_relay;
} // namespace

void kv_RoomCallbacks::Bind() { platform::NetworkClient::AddCallbackTarget(&g_relay); }
