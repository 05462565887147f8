#pragma once
// The string-keyed event bus for milestones without an owner object. EventManager<>
// carries no payload; EventManager<T> has a map of its own per T, so one name used with
// two payload types names two unrelated events. The maps live for the whole run.
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/events/Signal.h"

namespace Velqo::Framework::Events {

template <class... Args>
    requires(sizeof...(Args) <= 1)
class EventManager {
public:
    using Action = Callback<Args...>;
    using EventMap = std::map<std::string, std::shared_ptr<Signal<Args...>>>;

    static void Subscribe(const std::string& eventName, const Action& callback) {
        auto& slot = Map()[eventName];
        if (!slot) slot = std::make_shared<Signal<Args...>>();
        slot->Connect(callback);
    }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    static void Subscribe(const std::string& eventName, T* target, M method) {
        Subscribe(eventName, Action(target, method));
    }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Action> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, Args...>)
    static ListenerToken Subscribe(const std::string& eventName, F&& function) {
        Action callback(std::forward<F>(function));
        Subscribe(eventName, callback);
        return callback.Token();
    }

    // Drops the name once its signal has no callbacks left.
    static void Unsubscribe(const std::string& eventName, const Action& callback) {
        Edit(eventName, [&](Signal<Args...>& s) { s.Disconnect(callback); });
    }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    static void Unsubscribe(const std::string& eventName, T* target, M method) {
        Unsubscribe(eventName, Action(target, method));
    }
    static void Unsubscribe(const std::string& eventName, ListenerToken token) {
        Edit(eventName, [&](Signal<Args...>& s) { s.Disconnect(token); });
    }

    // A name nobody subscribed to is ignored.
    static void Dispatch(const std::string& eventName, Args... param) {
        auto it = Map().find(eventName);
        if (it == Map().end() || !it->second) return;
        // Held here: a callback that unsubscribes the last one erases the map's entry.
        std::shared_ptr<Signal<Args...>> signal = it->second;
        signal->Dispatch(std::forward<Args>(param)...);
    }

    static const EventMap& eventMap() { return Map(); }

private:
    static EventMap& Map() {
        static EventMap map;
        return map;
    }
    template <class F>
    static void Edit(const std::string& eventName, F edit) {
        auto it = Map().find(eventName);
        if (it == Map().end() || !it->second) return;
        edit(*it->second);
        if (it->second->GetNumberOfConnectedActions() == 0) Map().erase(it);
    }
};

} // namespace Velqo::Framework::Events
