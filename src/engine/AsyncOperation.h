#pragma once
// Progress of a background operation (scene load, resource load, web request).
// A routine waits for one with `co_await WaitForAsync{op}`.
#include <functional>
#include <memory>

#include "engine/Routine.h"

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float progress = 0.f;
    bool isDone = false;
    // Called once when the operation completes (on the main thread).
    std::function<void(AsyncOperation&)> completed;

    void Complete() {
        progress = 1.f;
        isDone = true;
        if (completed) {
            auto cb = std::move(completed);
            cb(*this);
        }
    }
};

struct WaitForAsync {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || op->isDone; }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = WaitState{WaitKind::Async, 0, {}, {}, op, detail::CurrentFrame()};
    }
    void await_resume() const noexcept {}
};

} // namespace engine
