/*
 * Both composites start child 0 and advance from ChildStopped, with success and failure swapped
 * between them.
 */
#include "platform/behaviour_tree/Composites.h"

namespace platform::bt {

void Selector::DoStart() {
    current_ = 0;
    if (children_.empty()) Finish(false);
    else children_[0]->Start();
}

void Selector::ChildStopped(Node&, bool success) {
    // With three children, a failure at index 2 gives 2 + 1 >= 3, so the last child's result
    // becomes the selector's.
    if (success || IsStopRequested() || current_ + 1 >= children_.size()) {
        Finish(success);
        return;
    }
    children_[++current_]->Start();
}

void Sequence::DoStart() {
    current_ = 0;
    if (children_.empty()) Finish(true);
    else children_[0]->Start();
}

void Sequence::ChildStopped(Node&, bool success) {
    if (!success || IsStopRequested() || current_ + 1 >= children_.size()) {
        Finish(success);
        return;
    }
    children_[++current_]->Start();
}

} // namespace platform::bt
