/*
 * Limits how often a child starts with one clock timer: ready_ means no timer is pending, holding_
 * that a start is waiting for it.
 */
#include "platform/behaviour_tree/Cooldown.h"

#include "platform/behaviour_tree/Clock.h"

namespace platform::bt {

Cooldown::Cooldown(float seconds, NodePtr child) : Cooldown(seconds, 0.f, std::move(child)) {}

Cooldown::Cooldown(float seconds, float spread, NodePtr child)
    : Decorator(std::move(child)), seconds_(seconds), spread_(spread) {}

void Cooldown::DoStart() {
    if (!ready_) {
        holding_ = true;
        return;
    }
    // Cleared and armed before the child starts, since the child may end inside Start and this
    // node may be started again before that call returns.
    ready_ = false;
    Arm();
    child_->Start();
}

void Cooldown::Arm() {
    clock().AddTimer(this, seconds_, spread_, [this] { OnTimer(); });
}

void Cooldown::OnTimer() {
    if (!holding_) {
        ready_ = true;
        return;
    }
    holding_ = false;
    Arm();
    child_->Start();
}

void Cooldown::DoStop() {
    holding_ = false;
    if (child_->IsActive()) child_->Stop();
    Finish(false);
}

void Cooldown::ChildStopped(Node&, bool success) { Finish(success); }

void Cooldown::Release() {
    clock().RemoveTimer(this);
    ready_ = true;
    holding_ = false;
    Decorator::Release();
}

} // namespace platform::bt
