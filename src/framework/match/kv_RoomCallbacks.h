#pragma once
// The networking client's room callbacks as multicast events, so kit code (and a game
// mode's logic) can listen without being a callback target itself.
#include "framework/events/Multicast.h"
#include "platform/network/NetworkCallbacks.h"

class kv_RoomCallbacks {
public:
    template <class... Args>
    using Event = Velqo::Framework::Events::Multicast<Args...>;

    static inline Event<platform::NetPlayer*> onPlayerEnteredRoom;
    static inline Event<platform::NetPlayer*> onPlayerLeftRoom;
    static inline Event<const platform::PropertyTable&> onRoomPropertiesUpdate;
    static inline Event<platform::NetPlayer*, const platform::PropertyTable&> onPlayerPropertiesUpdate;
    static inline Event<platform::NetPlayer*> onMasterClientSwitched;
    static inline Event<> onLeftRoom;

    // Makes sure the relay is a callback target of the current client (a fresh client
    // after an engine reset needs it again). Called by everyone who adds a handler.
    static void Bind();
};
