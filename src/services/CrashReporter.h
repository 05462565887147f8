#pragma once
// The crash reporter: a game service that only starts the crash-reporting client.
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

class ICrashReporter : public IGameService {};

class Velqo_CrashReporter final : public ICrashReporter {
public:
    std::string ClassName() const override { return "Velqo_CrashReporter"; }
    // Title data bool switch (default true).
    bool IsServiceEnabled() override;
    // The client's dependency check, answered on its worker thread; reports true either way.
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;
};

} // namespace Velqo::Framework::PlatformServices
