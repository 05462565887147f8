#pragma once
// Values the room-based networking client carries: custom properties of rooms and
// players, remote-call targets and the information handed to a remote call's handler.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class NetPlayer;
class NetworkView;

// A custom property: the serialisable kinds the client sends (int, float, string, bool
// and arrays of them). A value keeps its kind: an int is never read back as a float.
using PropertyValue = std::variant<int, float, std::string, bool, std::vector<int>, std::vector<float>,
                                   std::vector<std::string>, std::vector<bool>>;
using PropertyTable = std::map<std::string, PropertyValue>;

// The value under `key` when it is present and of kind T.
template <class T>
std::optional<T> GetProperty(const PropertyTable& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

template <class T>
T GetProperty(const PropertyTable& table, const std::string& key, const T& fallback) {
    return GetProperty<T>(table, key).value_or(fallback);
}

// Who a remote call goes to. "Buffered" calls are kept by the room for players who join
// later; "via server" ones come back to the sender through the server.
enum class RpcTarget { All, Others, MasterClient, AllBuffered, OthersBuffered, AllViaServer, AllBufferedViaServer };

bool IsBuffered(RpcTarget target);

// Appended as the last argument of every remote call a handler receives.
struct RpcInfo {
    const NetPlayer* Sender = nullptr;
    NetworkView* View = nullptr;
    double SentServerTime = 0;
};

enum class DisconnectCause { None, DisconnectByClientLogic, DisconnectByServerLogic, ClientTimeout, ServerTimeout, Exception };

const char* ToString(DisconnectCause cause);

struct RoomOptions {
    bool IsVisible = true;
    bool IsOpen = true;
    int MaxPlayers = 0; // 0: no limit
    PropertyTable CustomRoomProperties;
};

} // namespace platform
