/*
 * Names dependency statuses and answers each check on a worker thread, with Join as the one place
 * where that thread is waited for.
 */
#include "platform/clients/DependencyCheck.h"

#include <utility>

namespace platform::clients {

const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void DependencyChecker::Check(DependencyStatus status, std::function<void(DependencyStatus)> callback) {
    // Assigning to a std::thread that is still joinable ends the process, so the previous worker
    // is joined first. The callback must therefore not start another check: its thread would be
    // joining itself.
    Join();
    ++checks_;
    worker_ = std::thread([status, callback = std::move(callback)] {
        if (callback) callback(status);
    });
}

void DependencyChecker::Join() {
    if (worker_.joinable()) worker_.join();
}

} // namespace platform::clients
