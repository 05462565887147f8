#pragma once
// What the client libraries' dependency checks answer, and the worker thread they answer
// on. A check runs on a thread of its client and calls back there; the caller's callback
// must only set atomic flags and write log lines (the engine log queues such lines for the
// main thread).
#include <functional>
#include <thread>

namespace platform::clients {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

// One client's checks: one worker at a time, joined before the next starts and when the
// client goes, so no callback outlives the client.
class DependencyChecker {
public:
    DependencyChecker() = default;
    DependencyChecker(const DependencyChecker&) = delete;
    DependencyChecker& operator=(const DependencyChecker&) = delete;
    ~DependencyChecker() { Join(); }

    // Answers `status` to `callback` on a new worker thread.
    void Check(DependencyStatus status, std::function<void(DependencyStatus)> callback);
    // Waits for the running check, if any.
    void Join();
    // Joins and forgets the count of checks.
    void Reset() {
        Join();
        checks_ = 0;
    }
    int Checks() const { return checks_; }

private:
    std::thread worker_;
    int checks_ = 0;
};

} // namespace platform::clients
