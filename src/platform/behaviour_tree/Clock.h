#pragma once
// The clock every tree and blackboard runs on: update observers called on every
// advance and one-shot timers. The game advances the shared clock once per frame
// with the scaled frame time, also when that time is 0 (timed waits then freeze,
// but observers and zero-delay timers still run).
//
// Callbacks are keyed by an address the caller owns (usually `this`): adding a timer
// under a key that has one reschedules it; adding an observer under a key that has
// one keeps the existing one where it is. A callback added during an advance first
// runs in the next advance; a removal takes effect at once, also mid-advance.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::bt {

class Clock {
public:
    using Callback = std::function<void()>;

    // The one clock shared by every enemy brain.
    static Clock& Shared();

    // elapsed += dt; then the update observers in registration order; then the
    // timers that are due, in due order, ties in insertion order.
    void Advance(float dt);
    double ElapsedTime() const { return elapsed_; }

    void AddUpdateObserver(const void* key, Callback callback);
    void RemoveUpdateObserver(const void* key);
    bool HasUpdateObserver(const void* key) const;

    // Due after `delay`, or after delay * (1 + uniform(-spread, spread)) drawn from the
    // game's seeded generator when spread > 0.
    void AddTimer(const void* key, float delay, Callback callback);
    void AddTimer(const void* key, float delay, float spread, Callback callback);
    void RemoveTimer(const void* key);
    bool HasTimer(const void* key) const;

    // Drops every observer and timer and starts again from 0 (a new engine session).
    void Clear();

    std::size_t NumUpdateObservers() const;
    std::size_t NumTimers() const;

private:
    // Adding, removing and finding by key cost O(1) (observers) and O(log n) (timers),
    // so a tree's start and stop do not grow with the number of trees on the clock.
    // While an advance runs, a removed entry stays in its list as a tombstone (callback
    // reset, key dropped from the index), so the advance can walk the lists safely; the
    // tombstones are erased when the advance ends.
    struct Observer {
        const void* key;
        std::shared_ptr<Callback> callback;
    };
    using ObserverList = std::list<Observer>;

    struct TimerOrder {
        double due;
        uint64_t serial;
        // Due time, then insertion; a NaN due time (never due) sorts last.
        bool operator<(const TimerOrder& other) const;
    };
    struct Timer {
        const void* key;
        Callback callback;
        bool live = true;  // false once fired or removed
    };
    using TimerMap = std::map<TimerOrder, Timer>;

    void DropObserver(ObserverList::iterator it);
    void DropTimer(TimerMap::iterator it);
    void EraseTombstones();

    ObserverList observers_;  // registration order
    std::unordered_map<const void*, ObserverList::iterator> observerByKey_;
    TimerMap timers_;
    std::unordered_map<const void*, TimerMap::iterator> timerByKey_;
    std::vector<ObserverList::iterator> deadObservers_;
    std::vector<TimerMap::iterator> deadTimers_;
    std::vector<TimerMap::iterator> dueScratch_;
    double elapsed_ = 0;
    uint64_t nextSerial_ = 0;
    bool advancing_ = false;
};

} // namespace platform::bt
