#pragma once
// Sends the web database's requests through the engine's web requests and hands back a
// PortekResult, once, while the component it is bound to lives. Addresses are checked
// by the transport: a malformed one, or one that is not https, fails as a network error.
#include <functional>
#include <string>

#include "accounts/PortekProtocol.h"
#include "engine/Component.h"

class kv_PortekWebRequest {
public:
    static constexpr const char* kUrlNotWellFormed =
        "URL is not well formed, please check if your php script have the same name and have assign the host path.";

    // A test and stand-in setting, not part of the add-on's settings: plain http to a
    // loopback address is allowed (the embedded web database).
    static bool& AllowPlainHttpLoopback();
    // The transfer time-out of every request.
    static long& TimeoutMs();

    explicit kv_PortekWebRequest(engine::Component* behaviour) : behaviour_(behaviour) {}

    using Callback = std::function<void(const PortekResult&)>;
    void POST(const std::string& uri, platform::web::Fields postData, Callback callBack);
    // Sends a protocol request to its script of the settings' host.
    void Send(const Portek::Request& request, Callback callBack);
    // Requests sent and not answered yet.
    int Pending() const { return *pending_; }

private:
    void Transfer(const std::string& url, platform::web::Method method, platform::web::Fields form, Callback callBack);
    engine::Ref<engine::Component> behaviour_;
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};
