#include "platform/behaviour_tree/Clock.h"

#include <cmath>
#include <iterator>

#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/SessionState.h"

namespace platform::bt {

Clock& Clock::Shared() {
    static Clock clock;
    static const bool resetWithEngine = (engine::AddSessionReset([] { clock.Clear(); }), true);
    (void)resetWithEngine;
    return clock;
}

bool Clock::TimerOrder::operator<(const TimerOrder& other) const {
    const bool nan = std::isnan(due), otherNan = std::isnan(other.due);
    if (nan != otherNan) return otherNan;
    if (!nan && due != other.due) return due < other.due;
    return serial < other.serial;
}

void Clock::Clear() {
    if (advancing_) {
        // Cleared by a callback: the advance still walks the lists, so only tombstones.
        for (auto it = observers_.begin(); it != observers_.end(); ++it)
            if (it->callback) DropObserver(it);
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.live) DropTimer(it);
    } else {
        // Emptied before the callbacks die, for the same reason as in DropTimer.
        ObserverList observers;
        observers.swap(observers_);
        TimerMap timers;
        timers.swap(timers_);
        observerByKey_.clear();
        timerByKey_.clear();
    }
    elapsed_ = 0;
    nextSerial_ = 0;
}

void Clock::Advance(float dt) {
    if (advancing_) {
        engine::Debug::LogError("bt::Clock::Advance called from inside an advance; ignored");
        return;
    }
    advancing_ = true;
    elapsed_ += dt;
    // Timers added from here on carry a serial >= boundary and wait for the next advance.
    const uint64_t boundary = nextSerial_;

    // Observers added from here on are appended past `last` (a re-added key gets a new node).
    if (!observers_.empty()) {
        const auto last = std::prev(observers_.end());
        for (auto it = observers_.begin();; ++it) {
            if (it->callback) {
                // Held by copy: the callback may remove itself while it runs.
                std::shared_ptr<Callback> callback = it->callback;
                (*callback)();
            }
            if (it == last) break;
        }
    }

    // The map is in due order, ties in insertion order.
    dueScratch_.clear();
    for (auto it = timers_.begin(); it != timers_.end() && it->first.due <= elapsed_; ++it)
        if (it->second.live && it->first.serial < boundary) dueScratch_.push_back(it);
    for (auto it : dueScratch_) {
        // Removed or rescheduled by an earlier callback of this advance.
        if (!it->second.live) continue;
        Callback callback;
        callback.swap(it->second.callback);
        DropTimer(it);
        callback();
    }

    EraseTombstones();
    advancing_ = false;
}

void Clock::AddUpdateObserver(const void* key, Callback callback) {
    if (HasUpdateObserver(key)) return;
    observers_.push_back({key, std::make_shared<Callback>(std::move(callback))});
    observerByKey_.emplace(key, std::prev(observers_.end()));
}

void Clock::RemoveUpdateObserver(const void* key) {
    auto found = observerByKey_.find(key);
    if (found != observerByKey_.end()) DropObserver(found->second);
}

bool Clock::HasUpdateObserver(const void* key) const { return observerByKey_.count(key) != 0; }

void Clock::AddTimer(const void* key, float delay, Callback callback) { AddTimer(key, delay, 0.f, std::move(callback)); }

void Clock::AddTimer(const void* key, float delay, float spread, Callback callback) {
    RemoveTimer(key);
    double factor = spread > 0.f ? 1.0 + engine::Random::Range(-spread, spread) : 1.0;
    auto it = timers_.emplace_hint(timers_.end(), TimerOrder{elapsed_ + delay * factor, nextSerial_++},
                                   Timer{key, std::move(callback)});
    timerByKey_.emplace(key, it);
}

void Clock::RemoveTimer(const void* key) {
    auto found = timerByKey_.find(key);
    if (found != timerByKey_.end()) DropTimer(found->second);
}

bool Clock::HasTimer(const void* key) const { return timerByKey_.count(key) != 0; }

std::size_t Clock::NumUpdateObservers() const { return observerByKey_.size(); }

std::size_t Clock::NumTimers() const { return timerByKey_.size(); }

// The callback is destroyed last: what it captures may call back into the clock.
void Clock::DropObserver(ObserverList::iterator it) {
    std::shared_ptr<Callback> dying = std::move(it->callback);
    observerByKey_.erase(it->key);
    if (advancing_) deadObservers_.push_back(it);
    else observers_.erase(it);
}

void Clock::DropTimer(TimerMap::iterator it) {
    Callback dying;
    dying.swap(it->second.callback);
    timerByKey_.erase(it->second.key);
    if (advancing_) {
        it->second.live = false;
        deadTimers_.push_back(it);
    } else {
        timers_.erase(it);
    }
}

void Clock::EraseTombstones() {
    // Tombstones hold no callback any more, so erasing them calls no game code.
    for (auto it : deadObservers_) observers_.erase(it);
    deadObservers_.clear();
    for (auto it : deadTimers_) timers_.erase(it);
    deadTimers_.clear();
}

} // namespace platform::bt
