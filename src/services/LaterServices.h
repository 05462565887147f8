#pragma once
// The real-money purchase service in its first form: the start-up asks it for the purchase
// catalogue, and it records the call.
#include <string>
#include <vector>

#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

// Every call the purchase service received, in order (tests).
std::vector<std::string>& LaterServiceCalls();

class InAppPurchaseService : public virtual IService {
public:
    // Starts the purchase catalogue fetch.
    virtual void Initialize() = 0;
};

class BackendInAppPurchaseService : public InAppPurchaseService {
public:
    std::string ClassName() const override { return "BackendInAppPurchaseService"; }
    void Initialize() override;
};

} // namespace Velqo::Framework::PlatformServices
