#pragma once
// Nodes of a behaviour tree and the bases of nodes that own children.
//
// Lifecycle: inactive -> active -> ended (succeeded or failed), and again from the
// start. A node tells its parent synchronously when it ends, so a tree whose actions
// all answer at once completes inside one Start call. Stop() on an active node stops
// its active child first and the node ends with failure; on a node that is not active
// it does nothing. Every node ends before its Stop returns.
//
// The tree owns its nodes (parents own children); a node reaches the clock and the
// blackboard through its root, so it can start only once it sits under a Root.
#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::bt {

class Blackboard;
class Clock;
class Container;
class Root;

class Node {
public:
    enum class State { Inactive, Active, Succeeded, Failed };

    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    void Start();
    void Stop();

    State state() const { return state_; }
    bool IsActive() const { return state_ == State::Active; }

protected:
    Node() = default;

    virtual void DoStart() = 0;
    // Must end the node (Finish) before returning.
    virtual void DoStop() = 0;
    // Drops every clock and blackboard registration the node still holds, without
    // calling game code: when its tree stops, and before the tree is destroyed.
    virtual void Release() {}

    // Ends an active node and tells the parent.
    void Finish(bool success);
    bool IsStopRequested() const { return stopRequested_; }
    // Changes with every start: game code called by a node may stop (and something
    // may restart) the node; comparing the run tells whether it is still the same run.
    uint64_t run() const { return run_; }
    bool IsStillRunning(uint64_t run) const { return IsActive() && run_ == run; }

    Clock& clock() const;
    Blackboard& blackboard() const;
    // Passed down to the children when a Root adopts the tree.
    virtual void SetRoot(Root* root) { root_ = root; }

private:
    friend class Container;

    Container* parent_ = nullptr;
    Root* root_ = nullptr;
    State state_ = State::Inactive;
    bool stopRequested_ = false;
    uint64_t run_ = 0;
};

using NodePtr = std::unique_ptr<Node>;

// A node with children; hears synchronously when one of them ends.
class Container : public Node {
protected:
    friend class Node;
    virtual void ChildStopped(Node& child, bool success) = 0;
    void Adopt(Node& child) { child.parent_ = this; }
    static void SetRootOf(Node& child, Root* root) { child.SetRoot(root); }
    static void ReleaseOf(Node& child) { child.Release(); }
};

// A node with exactly one child.
class Decorator : public Container {
public:
    Node& child() const { return *child_; }

protected:
    explicit Decorator(NodePtr child);
    void Release() override { ReleaseOf(*child_); }
    void SetRoot(Root* root) override;

    NodePtr child_;
};

// A node with children tried in order.
class Composite : public Container {
public:
    const std::vector<NodePtr>& children() const { return children_; }

protected:
    template <class... Children>
        requires(std::convertible_to<Children, NodePtr> && ...)
    explicit Composite(Children&&... children) {
        (Add(NodePtr(std::forward<Children>(children))), ...);
    }
    void DoStop() override;
    void Release() override;
    void SetRoot(Root* root) override;

    std::vector<NodePtr> children_;
    std::size_t current_ = 0;

private:
    void Add(NodePtr child);
};

} // namespace platform::bt
