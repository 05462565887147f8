#pragma once
// Stand-in of the push-messaging client library. Its dependency check answers on a worker
// thread, and its subscriptions may be made there (they take the client's lock). Subscribing
// to tokens registers the phone: the registration token is delivered on the main thread at
// the start of the next frame, and again whenever it is renewed; messages arrive the same
// way. Tokens are the client's to hold: nothing here logs them.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/clients/DependencyCheck.h"

namespace platform::push {

using clients::DependencyStatus;

struct TokenReceivedEventArgs {
    std::string Token;
};
struct MessageReceivedEventArgs {
    std::string From;
    std::map<std::string, std::string> Data;
};

class PushClient {
public:
    using TokenHandler = std::function<void(const TokenReceivedEventArgs&)>;
    using MessageHandler = std::function<void(const MessageReceivedEventArgs&)>;

    static PushClient& Get();
    // Joins the running check, drops every subscription and pending delivery (tests).
    static void Reset();

    // Main thread (it readies the delivery for the frames that follow).
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback);
    // Any thread; the token returned removes the handler.
    int AddTokenReceived(TokenHandler handler);
    int AddMessageReceived(MessageHandler handler);
    void Remove(int token);

    // test controls, main thread: a new token, or a message, delivered at the next frame start
    void RenewToken(const std::string& token);
    void SendMessage(MessageReceivedEventArgs message);
    std::string CurrentToken();
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    int Checks() const { return checker_.Checks(); }
    void JoinCheck() { checker_.Join(); }

    // Delivers what is due; run at every frame start by the engine system below.
    void Deliver();

private:
    static void ReadyDelivery();

    clients::DependencyChecker checker_;
    std::mutex mutex_;
    std::string token_ = "push-registration-token-7f3a";
    bool tokenDue_ = false;
    std::vector<MessageReceivedEventArgs> messagesDue_;
    std::map<int, TokenHandler> tokenHandlers_;
    std::map<int, MessageHandler> messageHandlers_;
    int nextHandler_ = 1;
};

// Runs the push client's deliveries at frame start, on the main thread. Made with the engine.
class PushDelivery : public engine::EngineSystem {
public:
    void OnFrameStart() override { PushClient::Get().Deliver(); }
    int Order() const override { return -90; }
};

} // namespace platform::push
