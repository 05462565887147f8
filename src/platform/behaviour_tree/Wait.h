#pragma once
// Wait: succeeds once its timer fires; stopped before that, it fails.
// WaitUntilStopped: stays active until stopped, then fails.
#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

class Wait final : public Node {
public:
    // Each wait lasts seconds * (1 + uniform(-spread, spread)).
    explicit Wait(float seconds, float spread = 0.f) : seconds_(seconds), spread_(spread) {}

private:
    void DoStart() override;
    void DoStop() override;
    void Release() override;

    float seconds_;
    float spread_;
};

class WaitUntilStopped final : public Node {
private:
    void DoStart() override {}
    void DoStop() override { Finish(false); }
};

} // namespace platform::bt
