#pragma once
// Guards its child with a test of one blackboard key.
//
// Tested at start against the current value: false fails at once without starting
// the child. While active it observes the key; a delivered change that makes the test
// false stops its own child and the condition fails. It never aborts other branches
// and never restarts by itself when the test holds again. A missing key fails
// IsEqual and passes IsNotEqual.
#include <string>

#include "platform/behaviour_tree/Blackboard.h"
#include "platform/behaviour_tree/Node.h"

namespace platform::bt {

enum class Operator { IsEqual, IsNotEqual, IsSet, IsNotSet };

class BlackboardCondition final : public Decorator {
public:
    BlackboardCondition(std::string key, Operator op, Value value, NodePtr child);
    // For IsSet and IsNotSet, which compare with nothing.
    BlackboardCondition(std::string key, Operator op, NodePtr child);

    bool Holds() const;

private:
    void DoStart() override;
    void DoStop() override;
    void ChildStopped(Node& child, bool success) override;
    void Release() override;
    void OnValueDelivered();
    void StopObserving();

    std::string key_;
    Operator op_;
    Value value_;
    Blackboard::ObserverId observer_ = 0;
};

} // namespace platform::bt
