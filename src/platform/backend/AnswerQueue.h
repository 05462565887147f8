#pragma once
// Delivery of remote answers on a later frame, as from a real server: answers posted
// during frame N run at the start of frame N+1 (an answer posted while answers are
// being delivered waits for the frame after). Main thread only. Reset with the engine.
#include <functional>
#include <vector>

#include "engine/Engine.h"

namespace platform::backend {

class AnswerQueue : public engine::EngineSystem {
public:
    // The engine's queue (made on first use).
    static AnswerQueue& Get();
    void Post(std::function<void()> answer);
    size_t Pending() const { return pending_.size(); }
    void OnFrameStart() override;
    int Order() const override { return -100; }

private:
    std::vector<std::function<void()>> pending_;
};

} // namespace platform::backend
