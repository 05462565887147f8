#pragma once
// Base of one-shot game events (win conditions): whoever waits for the event subscribes,
// and the event dispatches itself once it has happened.
#include <type_traits>
#include <utility>

#include "framework/events/Multicast.h"

namespace Velqo::Framework::Events {

class GameEvent {
public:
    using Action = Callback<GameEvent*>;

    GameEvent() = default;
    GameEvent(const GameEvent&) = delete;
    GameEvent& operator=(const GameEvent&) = delete;
    virtual ~GameEvent() = default;

    // No duplicate test: subscribing twice calls twice.
    void Subscribe(const Action& onEventComplete) { _gameEvent.Add(onEventComplete); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void Subscribe(T* target, M method) {
        Subscribe(Action(target, method));
    }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Action> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, GameEvent*>)
    ListenerToken Subscribe(F&& onEventComplete) {
        Action callback(std::forward<F>(onEventComplete));
        Subscribe(callback);
        return callback.Token();
    }

    // Removes the last occurrence.
    void UnSubscribe(const Action& onEventComplete) { _gameEvent.Remove(onEventComplete); }
    template <class T, class M>
        requires std::is_member_function_pointer_v<M>
    void UnSubscribe(T* target, M method) {
        UnSubscribe(Action(target, method));
    }
    void UnSubscribe(ListenerToken token) { _gameEvent.Remove(token); }

    void Dispatch() { _gameEvent.Invoke(this); }

protected:
    Multicast<GameEvent*> _gameEvent;
};

} // namespace Velqo::Framework::Events
