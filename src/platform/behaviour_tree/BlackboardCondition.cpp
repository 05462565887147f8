/*
 * Gates a child on one blackboard test, before its start and while it runs. A start goes through
 * Holds, then observing, then the child; a delivered change runs Holds again and may stop the
 * child. The child's end, a stop and a release go through StopObserving.
 */
#include "platform/behaviour_tree/BlackboardCondition.h"

namespace platform::bt {

BlackboardCondition::BlackboardCondition(std::string key, Operator op, Value value, NodePtr child)
    : Decorator(std::move(child)), key_(std::move(key)), op_(op), value_(std::move(value)) {}

BlackboardCondition::BlackboardCondition(std::string key, Operator op, NodePtr child)
    : BlackboardCondition(std::move(key), op, Value{}, std::move(child)) {}

bool BlackboardCondition::Holds() const {
    const Value* current = blackboard().Find(key_);
    switch (op_) {
        case Operator::IsEqual: return current && *current == value_;
        case Operator::IsNotEqual: return !current || !(*current == value_);
        case Operator::IsSet: return current != nullptr;
        case Operator::IsNotSet: return current == nullptr;
    }
    return false;
}

void BlackboardCondition::DoStart() {
    if (!Holds()) {
        Finish(false);
        return;
    }
    // Registered before the child starts, because a child that ends at once reaches ChildStopped
    // inside Start; the other order would leave an observer on a finished node.
    observer_ = blackboard().AddObserver(key_, [this](const std::string&, const Value*) { OnValueDelivered(); });
    child_->Start();
}

void BlackboardCondition::OnValueDelivered() {
    if (!IsActive() || IsStopRequested() || Holds()) return;
    // Not a Stop of this node: the child's failure ends the condition in ChildStopped.
    if (child_->IsActive()) child_->Stop();
    StopObserving();
    Finish(false);
}

void BlackboardCondition::DoStop() {
    if (child_->IsActive()) child_->Stop();
    StopObserving();
    Finish(false);
}

void BlackboardCondition::ChildStopped(Node&, bool success) {
    StopObserving();
    Finish(success);
}

void BlackboardCondition::Release() {
    StopObserving();
    Decorator::Release();
}

void BlackboardCondition::StopObserving() {
    // Zero means not observing, so a repeated call does nothing: a stop can get here through
    // ChildStopped and again from DoStop.
    if (observer_ == 0) return;
    blackboard().RemoveObserver(key_, observer_);
    observer_ = 0;
}

} // namespace platform::bt
