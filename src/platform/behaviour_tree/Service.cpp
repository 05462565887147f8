/*
 * Calls method_ from a clock observer keyed by the node, added at start and removed on stop, child
 * end or release.
 */
#include "platform/behaviour_tree/Service.h"

#include "platform/behaviour_tree/Clock.h"

namespace platform::bt {

Service::Service(std::function<void()> method, NodePtr child) : Decorator(std::move(child)), method_(std::move(method)) {}

void Service::DoStart() {
    clock().AddUpdateObserver(this, [this] { method_(); });
    const uint64_t current = run();
    method_();
    // method_ may have stopped or restarted this node; starting the child then would act for a run
    // that is over.
    if (IsStillRunning(current)) child_->Start();
}

void Service::DoStop() {
    if (child_->IsActive()) child_->Stop();
    clock().RemoveUpdateObserver(this);
    Finish(false);
}

void Service::ChildStopped(Node&, bool success) {
    clock().RemoveUpdateObserver(this);
    Finish(success);
}

void Service::Release() {
    clock().RemoveUpdateObserver(this);
    Decorator::Release();
}

} // namespace platform::bt
