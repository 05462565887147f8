#include "services/PlatformGameServiceLoader.h"

#include "engine/Debug.h"

namespace Velqo::Framework::PlatformServices {

void PlatformGameServiceLoader::RegisterService(std::shared_ptr<IGameService> service, Callback callback) {
    if (!service) return;
    for (const auto& entry : _serviceDictionary)
        if (entry.first == service) return;
    _serviceDictionary.emplace_back(std::move(service), std::move(callback));
}

engine::Routine PlatformGameServiceLoader::StartSerivices(Callback onInitializedServices) {
    // Copied: services may register again while the sequence runs, and the registry is cleared at the end.
    auto entries = _serviceDictionary;
    // Some services answer on a worker thread of their client library: the flags are atomic.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    for (auto& [service, callback] : entries) {
        if (!service->IsServiceEnabled()) {
            engine::Debug::LogWarning("GameService is not enabled, name - " + service->ClassName());
            continue;
        }
        auto started = std::make_shared<std::atomic<bool>>(false);
        service->Initialize([started, failed, cb = callback](bool ok) {
            if (ok) {
                started->store(true);
                if (cb) cb(true);
            } else {
                if (cb) cb(false);
                failed->store(true);
            }
        });
        // A named awaitable: GCC 12 destroys a lambda temporary inside co_await twice.
        engine::WaitUntil settled{[started, failed] { return started->load() || failed->load(); }};
        co_await settled;
        if (failed->load()) co_return;
    }
    _serviceDictionary.clear();
    if (onInitializedServices) onInitializedServices(true);
}

} // namespace Velqo::Framework::PlatformServices
