#pragma once
// The top of a tree: owns it and gives its nodes the blackboard and that blackboard's
// clock. Starting it enables the blackboard and starts the child; when the child ends
// by itself it is started again on the next clock advance, so the root stays active
// until stopped. Stopping it stops the child (or cancels the pending restart) and
// removes every timer and observer the tree holds.
#include <memory>

#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

class Root final : public Decorator {
public:
    Root(std::shared_ptr<Blackboard> blackboard, NodePtr child);
    ~Root() override;

    const std::shared_ptr<Blackboard>& GetBlackboard() const { return blackboard_; }
    Clock& GetClock() const { return clock_; }

private:
    void DoStart() override;
    void DoStop() override;
    void ChildStopped(Node& child, bool success) override;
    void Release() override;

    std::shared_ptr<Blackboard> blackboard_;
    Clock& clock_;
};

} // namespace platform::bt
