#pragma once
// Marker of every platform service, and the game services the start-up loader brings up.
#include <functional>
#include <memory>
#include <string>

namespace Velqo::Framework::PlatformServices {

class IService : public std::enable_shared_from_this<IService> {
public:
    virtual ~IService() = default;
    // The implementation's class name, for log lines.
    virtual std::string ClassName() const = 0;

protected:
    // For answers that arrive later: they must not reach a service that is gone.
    template <class T>
    std::weak_ptr<T> WeakSelf(T* self) {
        return std::shared_ptr<T>(shared_from_this(), self);
    }
};

class IGameService : public virtual IService {
public:
    // Calls the callback once: true when the service started, false when it could not.
    virtual void Initialize(std::function<void(bool)> onInitCompleteCallback) = 0;
    // False makes the loader skip the service.
    virtual bool IsServiceEnabled() = 0;
};

} // namespace Velqo::Framework::PlatformServices
