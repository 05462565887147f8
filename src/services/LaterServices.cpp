/*
 * Keeps one process-wide list of calls, to which Initialize adds its class and method name,
 * fetching nothing.
 */
#include "services/LaterServices.h"

namespace Velqo::Framework::PlatformServices {

std::vector<std::string>& LaterServiceCalls() {
    static std::vector<std::string> calls;
    return calls;
}

void BackendInAppPurchaseService::Initialize() { LaterServiceCalls().push_back(ClassName() + ".Initialize"); }

} // namespace Velqo::Framework::PlatformServices
