/*
 * Gives tests a frame pump bounded by real time and a small HTTP peer that records requests as
 * they arrived. The peer binds a loopback port and then serves from its own thread, one connection
 * at a time: read, record, reply, close. The test thread shares the reply and the recorded
 * requests with it under a mutex, and an atomic flag ends the loop. A reply has to be set before
 * the request that should receive it.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"

namespace testsupport {

// The condition is tested before the deadline, so a result reached by the last step still counts.
// The short sleep lets other threads work between frames.
bool StepUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Engine::Get().Step(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {

std::string LowerCase(std::string text) {
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return text.substr(b, text.find_last_not_of(" \t\r") - b + 1);
}

} // namespace

RawHttpPeer::RawHttpPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because the thread uses the listening socket at once.
    thread_ = std::thread([this] { Serve(); });
}

RawHttpPeer::~RawHttpPeer() {
    stop_ = true;
    // Joined before the socket is closed, so the thread never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

void RawHttpPeer::Reply(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
}

std::vector<RawHttpPeer::Exchange> RawHttpPeer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int RawHttpPeer::IndexOf(const Exchange& exchange, const std::string& name) {
    for (size_t i = 0; i < exchange.headers.size(); ++i)
        if (LowerCase(exchange.headers[i].first) == LowerCase(name)) return static_cast<int>(i);
    return -1;
}

void RawHttpPeer::Serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit brings the loop back to the stop flag even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t want = 0;
        // Bounded wait: a client that stops sending is dropped after two seconds.
        for (int waited = 0; waited < 100 && !stop_;) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 20) <= 0) {
                // Counts idle polls over the whole exchange, 100 of 20 ms each; arriving data does
                // not reset it.
                ++waited;
                continue;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const auto at = LowerCase(data.substr(0, headerEnd)).find("content-length:");
                // 15 is the length of "content-length:". Lowercasing keeps the length, so the
                // offset also fits the original data.
                want = at == std::string::npos ? 0 : std::stoul(data.substr(at + 15));
            }
            // With the header end at 100 and a content length of 20, reading stops at 124 bytes.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + want) break;
        }
        Exchange ex;
        if (headerEnd != std::string::npos) {
            size_t pos = data.find("\r\n");
            ex.requestLine = data.substr(0, pos);
            while (pos < headerEnd) {
                const size_t next = data.find("\r\n", pos + 2);
                const std::string line = data.substr(pos + 2, next - pos - 2);
                const auto colon = line.find(':');
                if (colon != std::string::npos) ex.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
                pos = next;
            }
            ex.body = data.substr(headerEnd + 4);
        }
        std::string reply;
        {
            std::lock_guard lock(mutex_);
            // Recorded before the reply is sent, so a client that has its answer will find its
            // request in Received.
            received_.push_back(std::move(ex));
            reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: " + std::to_string(body_.size()) +
                    "\r\nConnection: close\r\n\r\n" + body_;
        }
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
}

} // namespace testsupport
