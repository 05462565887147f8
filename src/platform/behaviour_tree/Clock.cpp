#include "platform/behaviour_tree/Clock.h"

#include <algorithm>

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

void Clock::Clear() {
    observers_.clear();
    timers_.clear();
    elapsed_ = 0;
    nextSerial_ = 0;
}

void Clock::Advance(float dt) {
    if (advancing_) {
        engine::Debug::LogError("bt::Clock::Advance called from inside an advance; ignored");
        return;
    }
    advancing_ = true;
    Compact();
    elapsed_ += dt;
    // Timers added from here on carry a serial >= boundary and wait for the next advance.
    const uint64_t boundary = nextSerial_;

    // Observers added from here on are appended past n (a re-added key gets a new slot).
    for (std::size_t i = 0, n = observers_.size(); i < n; ++i) {
        if (!observers_[i].callback) continue;
        // Held by copy: the callback may remove itself while it runs.
        std::shared_ptr<Callback> callback = observers_[i].callback;
        (*callback)();
    }

    dueScratch_.clear();
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (timers_[i].callback && timers_[i].serial < boundary && timers_[i].due <= elapsed_) dueScratch_.push_back(i);
    // Serials grow with insertion, so they break ties between equal due times.
    std::sort(dueScratch_.begin(), dueScratch_.end(), [this](std::size_t a, std::size_t b) {
        if (timers_[a].due != timers_[b].due) return timers_[a].due < timers_[b].due;
        return timers_[a].serial < timers_[b].serial;
    });
    for (std::size_t i : dueScratch_) {
        // Removed or rescheduled by an earlier callback of this advance.
        if (!timers_[i].callback) continue;
        std::shared_ptr<Callback> callback = std::move(timers_[i].callback);
        timers_[i].key = nullptr;
        (*callback)();
    }

    Compact();
    advancing_ = false;
}

void Clock::AddUpdateObserver(const void* key, Callback callback) {
    if (HasUpdateObserver(key)) return;
    observers_.push_back({key, std::make_shared<Callback>(std::move(callback))});
}

void Clock::RemoveUpdateObserver(const void* key) {
    for (auto& o : observers_)
        if (o.callback && o.key == key) {
            o.callback.reset();
            o.key = nullptr;
        }
}

bool Clock::HasUpdateObserver(const void* key) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [key](const Observer& o) { return o.callback && o.key == key; });
}

void Clock::AddTimer(const void* key, float delay, Callback callback) { AddTimer(key, delay, 0.f, std::move(callback)); }

void Clock::AddTimer(const void* key, float delay, float spread, Callback callback) {
    RemoveTimer(key);
    double factor = spread > 0.f ? 1.0 + engine::Random::Range(-spread, spread) : 1.0;
    timers_.push_back({key, nextSerial_++, elapsed_ + delay * factor, std::make_shared<Callback>(std::move(callback))});
}

void Clock::RemoveTimer(const void* key) {
    for (auto& t : timers_)
        if (t.callback && t.key == key) {
            t.callback.reset();
            t.key = nullptr;
        }
}

bool Clock::HasTimer(const void* key) const {
    return std::any_of(timers_.begin(), timers_.end(), [key](const Timer& t) { return t.callback && t.key == key; });
}

std::size_t Clock::NumUpdateObservers() const {
    return std::count_if(observers_.begin(), observers_.end(), [](const Observer& o) { return o.callback != nullptr; });
}

std::size_t Clock::NumTimers() const {
    return std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.callback != nullptr; });
}

void Clock::Compact() {
    std::erase_if(observers_, [](const Observer& o) { return !o.callback; });
    std::erase_if(timers_, [](const Timer& t) { return !t.callback; });
}

} // namespace platform::bt
