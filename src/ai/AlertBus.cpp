/*
 * Ties listeners to dispatchers, keeping a record of each subscription so that disabling undoes
 * just those made. AlertReceived must be set before OnEnable, which copies it.
 */
#include "ai/AlertBus.h"

#include <algorithm>

namespace Velqo::Framework::AI::Alert {

void AlertListener::OnEnable() {
    subscribed_ = AlertReceived;
    for (const auto& dispatcher : AlertDispatchers) Subscribe(dispatcher.get());
    currentDispatcherListSize = static_cast<int>(AlertDispatchers.size());
}

void AlertListener::OnDisable() {
    for (const auto& dispatcher : subscribedTo_)
        if (dispatcher) dispatcher->OnDispatchAlert.Remove(subscribed_);
    subscribedTo_.clear();
}

// Goes by count, so new dispatchers must be appended. With 3 handled and 5 listed, index 3 is
// taken this frame and index 4 the next.
void AlertListener::Update() {
    if (static_cast<int>(AlertDispatchers.size()) <= currentDispatcherListSize) return;
    Subscribe(AlertDispatchers[static_cast<size_t>(currentDispatcherListSize)].get());
    ++currentDispatcherListSize;
}

void AlertListener::Subscribe(AlertDispatcher* dispatcher) {
    if (!dispatcher || !subscribed_) return;
    dispatcher->OnDispatchAlert.Add(subscribed_);
    subscribedTo_.emplace_back(dispatcher);
}

} // namespace Velqo::Framework::AI::Alert
