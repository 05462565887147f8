#include "platform/behaviour_tree/Node.h"

#include "engine/Debug.h"
#include "platform/behaviour_tree/Blackboard.h"
#include "platform/behaviour_tree/Root.h"

namespace platform::bt {

void Node::Start() {
    if (IsActive()) {
        engine::Debug::LogError("bt: Start on a node that is already active; ignored");
        return;
    }
    if (!root_) {
        engine::Debug::LogError("bt: Start on a node outside a tree; ignored");
        return;
    }
    state_ = State::Active;
    stopRequested_ = false;
    ++run_;
    DoStart();
}

void Node::Stop() {
    // A second Stop while the first is under way (from game code it calls) is the same stop.
    if (!IsActive() || stopRequested_) return;
    stopRequested_ = true;
    DoStop();
    if (IsActive()) {
        engine::Debug::LogError("bt: a node did not end when stopped; failing it");
        Finish(false);
    }
}

void Node::Finish(bool success) {
    if (!IsActive()) return;
    stopRequested_ = false;
    state_ = success ? State::Succeeded : State::Failed;
    if (parent_) parent_->ChildStopped(*this, success);
}

Clock& Node::clock() const { return root_->GetClock(); }
Blackboard& Node::blackboard() const { return *root_->GetBlackboard(); }

Decorator::Decorator(NodePtr child) : child_(std::move(child)) { Adopt(*child_); }

void Decorator::SetRoot(Root* root) {
    Node::SetRoot(root);
    SetRootOf(*child_, root);
}

void Composite::Add(NodePtr child) {
    Adopt(*child);
    children_.push_back(std::move(child));
}

void Composite::SetRoot(Root* root) {
    Node::SetRoot(root);
    for (auto& child : children_) SetRootOf(*child, root);
}

void Composite::DoStop() {
    // The child's end reaches ChildStopped while the stop is requested, which ends
    // this node without starting another child.
    if (current_ < children_.size() && children_[current_]->IsActive()) children_[current_]->Stop();
    Finish(false);
}

void Composite::Release() {
    for (auto& child : children_) ReleaseOf(*child);
}

Root::Root(std::shared_ptr<Blackboard> blackboard, NodePtr child)
    : Decorator(std::move(child)), blackboard_(std::move(blackboard)), clock_(blackboard_->clock()) {
    SetRoot(this);
}

Root::~Root() {
    // The nodes unregister while the blackboard and clock are certainly alive.
    Release();
}

void Root::DoStart() {
    blackboard_->Enable();
    child_->Start();
}

void Root::DoStop() {
    if (child_->IsActive()) child_->Stop();
    Release();
    Finish(false);
}

void Root::ChildStopped(Node&, bool) {
    if (IsStopRequested()) return;
    clock_.AddTimer(this, 0.f, [this] {
        if (IsActive() && !child_->IsActive()) child_->Start();
    });
}

void Root::Release() {
    clock_.RemoveTimer(this);
    Decorator::Release();
}

} // namespace platform::bt
