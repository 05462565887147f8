#pragma once
// Starts the registered game services one after another, in registration order, each
// awaited before the next. A switched-off service is skipped; one that fails ends the start-up.
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

class PlatformGameServiceLoader {
public:
    using Callback = std::function<void(bool)>;
    // The first registration of a service wins.
    void RegisterService(std::shared_ptr<IGameService> service, Callback onServiceInitiatedCallback);
    // The timed sequence; run it on a component. Calls `onInitializedServices(true)` after the last service.
    engine::Routine StartSerivices(Callback onInitializedServices);
    size_t Count() const { return _serviceDictionary.size(); }

private:
    std::vector<std::pair<std::shared_ptr<IGameService>, Callback>> _serviceDictionary;
};

} // namespace Velqo::Framework::PlatformServices
