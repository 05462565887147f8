#pragma once
// Runs a method when it starts and then on every clock advance while its child runs;
// when the child ends it stops calling and passes the child's result on.
#include <functional>

#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

class Service final : public Decorator {
public:
    Service(std::function<void()> method, NodePtr child);

private:
    void DoStart() override;
    void DoStop() override;
    void ChildStopped(Node& child, bool success) override;
    void Release() override;

    std::function<void()> method_;
};

} // namespace platform::bt
