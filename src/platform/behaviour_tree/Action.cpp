/*
 * Runs the action's function and reports through Finish. The run number taken before each call
 * shows afterwards whether that run is still active, so a stop from inside the function is not
 * followed by a second Finish.
 */
#include "platform/behaviour_tree/Action.h"

#include "platform/behaviour_tree/Clock.h"

namespace platform::bt {

void Action::DoStart() {
    if (multiStep_) {
        Step();
        return;
    }
    const uint64_t current = run();
    singleStep_();
    if (IsStillRunning(current)) Finish(true);
}

void Action::Step() {
    const uint64_t current = run();
    const Result result = multiStep_(false);
    // Stopped from inside f: the stop already called f(true) and failed the action.
    if (!IsStillRunning(current)) return;
    if (result == Result::Running) {
        clock().AddUpdateObserver(this, [this] { Step(); });
        return;
    }
    clock().RemoveUpdateObserver(this);
    Finish(result == Result::Success);
}

void Action::DoStop() {
    if (multiStep_) {
        // Unhooked before the cancel call, so the clock no longer drives Step.
        clock().RemoveUpdateObserver(this);
        multiStep_(true);
    }
    Finish(false);
}

void Action::Release() { clock().RemoveUpdateObserver(this); }

} // namespace platform::bt
