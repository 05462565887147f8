#pragma once
// A cpp-httplib server on 127.0.0.1 at a free port, serving from its own thread for the
// life of the object, and a frame pump that waits for web answers with a real-time bound.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

class LoopbackServer {
public:
    // Register handlers on `server` before calling Start.
    httplib::Server server;

    void Start() {
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int port_ = -1;
    std::thread thread_;
};

// One raw HTTP/1.1 exchange at a time on 127.0.0.1, keeping each request exactly as it
// came (header lines in their order), for checks the parsed server can't make.
class RawHttpPeer {
public:
    struct Exchange {
        std::string requestLine;
        std::vector<std::pair<std::string, std::string>> headers; // in arrival order
        std::string body;
    };
    RawHttpPeer();
    ~RawHttpPeer();
    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Every reply: this status and body.
    void Reply(int status, std::string body);
    std::vector<Exchange> Received() const;
    // Position of the named header (case-insensitive) in the exchange, or -1.
    static int IndexOf(const Exchange& exchange, const std::string& name);

private:
    void Serve();
    int listener_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_;
    std::vector<Exchange> received_;
    std::thread thread_;
};

// Steps the engine a frame at a time until `done` holds or `seconds` of real time passed.
bool StepUntil(const std::function<bool()>& done, double seconds = 10.0);

} // namespace testsupport
