#pragma once
// A typed signal an owner keeps as a field and others connect to: Signal<> carries no
// payload, Signal<bool>, Signal<T1, T2> carry theirs. Connect never adds a callback that
// is already connected; dispatch is synchronous, in connection order.
#include <algorithm>
#include <type_traits>
#include <utility>

#include "framework/events/Multicast.h"

namespace Velqo::Framework::Events {

template <class... Args>
class Signal {
public:
    using Action = Callback<Args...>;
    using List = typename Multicast<Args...>::List;

    // Direct add and remove, without the duplicate test.
    Multicast<Args...> Listener;

    void Connect(const Action& callback) {
        Listener.Update([&](List& list) { list = AddUnique(std::move(list), callback); });
    }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Connect(T* target, M method) {
        Connect(Action(target, method));
    }
    // A lambda; keep the token to disconnect it.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Action> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, Args...>)
    ListenerToken Connect(F&& function) {
        Action callback(std::forward<F>(function));
        Connect(callback);
        return callback.Token();
    }
    // A lambda that stops being called once `owner` is destroyed.
    template <class F>
        requires(!std::is_member_function_pointer_v<std::decay_t<F>>)
    ListenerToken Connect(const engine::Object* owner, F&& function) {
        Action callback(owner, std::forward<F>(function));
        Connect(callback);
        return callback.Token();
    }

    void Disconnect(const Action& callback) { Listener.Remove(callback); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Disconnect(T* target, M method) {
        Disconnect(Action(target, method));
    }
    void Disconnect(ListenerToken token) { Listener.Remove(token); }

    void Dispatch(Args... args) { Listener.Invoke(std::forward<Args>(args)...); }

    int GetNumberOfConnectedActions() const { return Listener.Count(); }
    void DisconnectAllListeners() { Listener.Clear(); }

    static List AddUnique(List listeners, const Action& callback) {
        if (std::find(listeners.begin(), listeners.end(), callback) == listeners.end()) listeners.push_back(callback);
        return listeners;
    }
};

} // namespace Velqo::Framework::Events
