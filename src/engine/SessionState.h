#pragma once
// State that lives for one engine session (hooks installed by a level's pieces, shared
// clocks, registries): Engine::Reset puts it back as it was at start, so one level, run or
// test never sees what the last one left.
#include <functional>
#include <utility>

namespace engine {

// Runs `reset` on every Engine::Reset, after the scenes are gone.
void AddSessionReset(std::function<void()> reset);
void RunSessionResets();

// A value with its initial state, put back on every reset. Meant as a function-local static.
template <class T>
class SessionValue {
public:
    explicit SessionValue(T initial) : initial_(std::move(initial)), value_(initial_) {
        AddSessionReset([this] { value_ = initial_; });
    }
    T& get() { return value_; }
    const T& initial() const { return initial_; }

private:
    T initial_;
    T value_;
};

} // namespace engine
