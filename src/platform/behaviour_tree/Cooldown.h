#pragma once
// Keeps at least `seconds` between two starts of its child.
//
// It starts ready. Started while ready, it arms its timer and starts the child; started
// while the timer runs, it holds (active, no child running) until the timer fires and
// then re-arms it and starts the child. The child's result passes through; neither a
// failure nor a stop cancels the timer. Only the tree's stop resets it to ready.
#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

class Cooldown final : public Decorator {
public:
    Cooldown(float seconds, NodePtr child);
    // Each arming lasts seconds * (1 + uniform(-spread, spread)).
    Cooldown(float seconds, float spread, NodePtr child);

    bool IsReady() const { return ready_; }

private:
    void DoStart() override;
    void DoStop() override;
    void ChildStopped(Node& child, bool success) override;
    void Release() override;
    void Arm();
    void OnTimer();

    float seconds_;
    float spread_;
    bool ready_ = true;
    bool holding_ = false;
};

} // namespace platform::bt
