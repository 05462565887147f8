#pragma once
// Resumable routines on C++20 coroutines. A routine is started on a component; its
// first step runs inside StartRoutine, later steps in the frame's routine pass (or
// the physics step / end of frame for those awaitables). Deactivating or destroying
// the owner stops it.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

class AsyncOperation;

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, While, FixedUpdate, EndOfFrame, Child, Async };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;                 // Seconds: game time; SecondsRealtime: real time
    std::function<bool()> predicate;  // Until / While
    std::shared_ptr<bool> childDone;  // Child
    std::shared_ptr<AsyncOperation> async;
    long frame = 0;                   // frame in which the wait began
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // `co_await child;` starts the child on the same owner and waits for it to end.
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> parent);
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Handle to a started routine; `IsRunning` reads false once it ended or was stopped.
struct RoutineHandle {
    std::shared_ptr<bool> done;
    int id = 0;
    bool IsRunning() const { return done && !*done; }
    explicit operator bool() const { return id != 0; }
};

namespace detail {
// Starts `child` under the same owner as the routine `parent`; returns false when the child finished at once.
bool StartChildOf(void* parentAddress, Routine::Handle child, std::shared_ptr<bool>& childDone);
long CurrentFrame();
double CurrentTime();
double CurrentRealtime();
} // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState{WaitKind::NextFrame, 0, {}, {}, {}, detail::CurrentFrame()}; }
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::Seconds, detail::CurrentTime() + seconds, {}, {}, {}, detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::SecondsRealtime, detail::CurrentRealtime() + seconds, {}, {}, {}, detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

// Checked once per frame from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState{WaitKind::Until, 0, predicate, {}, {}, detail::CurrentFrame()}; }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState{WaitKind::While, 0, predicate, {}, {}, detail::CurrentFrame()}; }
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState{WaitKind::FixedUpdate, 0, {}, {}, {}, detail::CurrentFrame()}; }
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = WaitState{WaitKind::EndOfFrame, 0, {}, {}, {}, detail::CurrentFrame()}; }
    void await_resume() const noexcept {}
};

template <class P>
bool Routine::await_suspend(std::coroutine_handle<P> parent) {
    std::shared_ptr<bool> childDone;
    if (!detail::StartChildOf(parent.address(), Release(), childDone)) return false; // finished at once: continue
    parent.promise().wait = WaitState{WaitKind::Child, 0, {}, childDone, {}, detail::CurrentFrame()};
    return true;
}

} // namespace engine
