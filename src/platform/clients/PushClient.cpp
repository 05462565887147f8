/*
 * Queues tokens and messages under one lock until Deliver, run at frame start, hands them to the
 * subscribed handlers. Subscribing, renewing and sending only mark work as due; no handler is
 * called from them.
 */
#include "platform/clients/PushClient.h"

#include <utility>

namespace platform::push {

PushClient& PushClient::Get() {
    static PushClient client;
    return client;
}

void PushClient::Reset() {
    PushClient& c = Get();
    // Joined before the lock is taken: the check's callback may be subscribing, and would wait for
    // the mutex while this thread waited for it.
    c.checker_.Reset();
    std::lock_guard lock(c.mutex_);
    c.token_ = PushClient{}.token_;
    c.tokenDue_ = false;
    c.messagesDue_.clear();
    c.tokenHandlers_.clear();
    c.messageHandlers_.clear();
    c.dependencyStatus = DependencyStatus::Available;
}

void PushClient::ReadyDelivery() { engine::Engine::Get().System<PushDelivery>(); }

void PushClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> callback) {
    ReadyDelivery();
    checker_.Check(dependencyStatus, std::move(callback));
}

// Each new subscription makes the token due again, so handlers that already had it receive it once
// more.
int PushClient::AddTokenReceived(TokenHandler handler) {
    std::lock_guard lock(mutex_);
    const int id = nextHandler_++;
    tokenHandlers_[id] = std::move(handler);
    tokenDue_ = true; // the phone registers with the first subscription and answers later
    return id;
}

int PushClient::AddMessageReceived(MessageHandler handler) {
    std::lock_guard lock(mutex_);
    const int id = nextHandler_++;
    messageHandlers_[id] = std::move(handler);
    return id;
}

// Both kinds of handler draw ids from one counter, so an id matches at most one entry in the two
// maps.
void PushClient::Remove(int id) {
    std::lock_guard lock(mutex_);
    tokenHandlers_.erase(id);
    messageHandlers_.erase(id);
}

void PushClient::RenewToken(const std::string& token) {
    ReadyDelivery();
    std::lock_guard lock(mutex_);
    token_ = token;
    tokenDue_ = true;
}

void PushClient::SendMessage(MessageReceivedEventArgs message) {
    ReadyDelivery();
    std::lock_guard lock(mutex_);
    messagesDue_.push_back(std::move(message));
}

std::string PushClient::CurrentToken() {
    std::lock_guard lock(mutex_);
    return token_;
}

// Works on copies, so a handler removed by an earlier one in the same call still runs, and a
// message sent meanwhile waits for the next call. Without a handler of its kind, a token or
// message stays due.
void PushClient::Deliver() {
    // Handlers run outside the lock: they may subscribe or remove.
    std::vector<TokenHandler> tokenHandlers;
    std::vector<MessageHandler> messageHandlers;
    std::vector<MessageReceivedEventArgs> messages;
    TokenReceivedEventArgs token;
    {
        std::lock_guard lock(mutex_);
        if (tokenDue_ && !tokenHandlers_.empty()) {
            for (auto& [id, h] : tokenHandlers_) tokenHandlers.push_back(h);
            token.Token = token_;
            tokenDue_ = false;
        }
        if (!messageHandlers_.empty()) {
            for (auto& [id, h] : messageHandlers_) messageHandlers.push_back(h);
            messages.swap(messagesDue_);
        }
    }
    for (const auto& h : tokenHandlers) h(token);
    for (const auto& m : messages)
        for (const auto& h : messageHandlers) h(m);
}

} // namespace platform::push
