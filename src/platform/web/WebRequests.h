#pragma once
// Web requests over libcurl's multi interface, pumped once per frame on the main thread.
// A request's result is never delivered inside Send: it arrives at the start of a later
// frame, as from a real server, so a caller may connect what it needs after sending.
// TLS certificates are verified; plain http is refused except to a loopback address when
// the request allows it (tests and the embedded stand-ins). Reset with the engine: a
// request still in flight then is dropped and its callback never runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace platform::web {

enum class Method { Get, PostForm, PostText };

using Fields = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
    std::string url;
    Method method = Method::Get;
    // URL-encoded form fields, sent in this order (PostForm).
    Fields form;
    // The body of a text POST (PostText).
    std::string body;
    // Extra headers, sent in this order after the transport's own (Host and the like). A
    // header named here replaces the library's default of that name; Accept and
    // Content-Type are sent only as given here (a text POST without one says text/plain).
    Fields headers;
    long timeoutMs = 30000;
    bool allowPlainHttpLoopback = false;
};

struct WebResult {
    // The request never got an HTTP answer: refused address, connection or TLS failure,
    // time-out, cancelled by a reset. `error` says which.
    bool networkError = false;
    long status = 0;
    std::string error;
    std::string body;

    bool Succeeded() const { return !networkError && status >= 200 && status < 300; }
};

using RequestId = std::uint64_t;
using ResultCallback = std::function<void(const WebResult&)>;

class WebRequests : public engine::EngineSystem {
public:
    // The engine's web requests (made on first use).
    static WebRequests& Get();

    WebRequests();
    ~WebRequests() override;
    WebRequests(const WebRequests&) = delete;
    WebRequests& operator=(const WebRequests&) = delete;

    RequestId Send(WebRequest request, ResultCallback onResult);
    // Drops a request in flight; its callback never runs. Unknown ids are ignored.
    void Cancel(RequestId id);
    size_t InFlight() const;
    // Blocks until a transfer in flight makes progress or `maxMs` pass; returns at once
    // when none is in flight. A headless run calls it so that waiting on the network does
    // not spend game time at thousands of frames a second.
    void WaitForActivity(int maxMs);

    // Moves transfers on and delivers the results that are complete.
    void OnFrameStart() override;
    int Order() const override { return -90; }

    // Largest reply body kept; a longer reply fails as a network error.
    static constexpr size_t kMaxReplyBytes = 8u << 20;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Percent-encodes every byte outside the unreserved set (letters, digits, "-._~").
std::string UrlEncode(std::string_view text);

// Why a request may not go to `url`, or empty when it may: malformed address, a scheme
// other than https (http only to loopback and only when allowed).
std::string CheckAddress(const std::string& url, bool allowPlainHttpLoopback);

} // namespace platform::web
