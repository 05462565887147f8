// Title data: the seed file of the back end, and the values read from it as the game
// reads them (numbers, switches, the minimum version, the kill switch).
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "platform/backend/EmbeddedBackend.h"
#include "services/TitleDataService.h"

using namespace platform::backend;
namespace ps = Velqo::Framework::PlatformServices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const auto dir = fuzz::FreshDir("title");
    std::filesystem::create_directories(dir / "seed");
    fuzz::WriteFile(dir / "seed" / EmbeddedBackend::kTitleDataSeed, data, size);
    auto backend = EmbeddedBackend::Open(dir / "data", dir / "seed");
    if (!backend) return 0;
    SetClient(backend);
    backend->LoginWithDeviceId({"fuzz-device", true}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    auto service = std::make_shared<ps::BackendTitleDataService>();
    service->Initialize(nullptr);
    fuzz::DeliverAnswers();
    std::optional<std::map<std::string, std::string>> all;
    backend->GetTitleData({}, [&](const GetTitleDataResult& r) { all = r.Data; }, nullptr);
    fuzz::DeliverAnswers();
    if (all) {
        for (const auto& [key, value] : *all) {
            service->GetIntegerData(key, 0);
            service->GetBoolData(key, false);
            ps::IsKilled(value, key);
        }
    }
    service->MinAppVersion();
    ps::IsKilled(service->GetData(ps::TitleDataKeys::KillSwitchData), "analytics");
    SetClient(nullptr);
    return 0;
}
