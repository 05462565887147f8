/*
 * Succeeds from a one-shot clock timer keyed by the node; a stop removes that timer before
 * failing.
 */
#include "platform/behaviour_tree/Wait.h"

#include "platform/behaviour_tree/Clock.h"

namespace platform::bt {

void Wait::DoStart() {
    clock().AddTimer(this, seconds_, spread_, [this] { Finish(true); });
}

void Wait::DoStop() {
    clock().RemoveTimer(this);
    Finish(false);
}

void Wait::Release() { clock().RemoveTimer(this); }

} // namespace platform::bt
