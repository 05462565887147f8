#pragma once
// Selector: tries its children in order until one succeeds (fails when all fail).
// Sequence: runs its children in order until one fails (succeeds when all succeed).
// Being stopped, neither starts a further child.
#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

class Selector final : public Composite {
public:
    template <class... Children>
        requires(std::convertible_to<Children, NodePtr> && ...)
    explicit Selector(Children&&... children) : Composite(std::forward<Children>(children)...) {}

private:
    void DoStart() override;
    void ChildStopped(Node& child, bool success) override;
};

class Sequence final : public Composite {
public:
    template <class... Children>
        requires(std::convertible_to<Children, NodePtr> && ...)
    explicit Sequence(Children&&... children) : Composite(std::forward<Children>(children)...) {}

private:
    void DoStart() override;
    void ChildStopped(Node& child, bool success) override;
};

} // namespace platform::bt
