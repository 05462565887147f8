// The back end's database file: opened (a damaged or wrong-shaped one is moved aside and
// replaced), then the calls a start makes: sign-in, title and player data, a data update.
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackend.h"

using namespace platform::backend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const auto dir = fuzz::FreshDir("backend");
    fuzz::WriteFile(dir / EmbeddedBackend::kFileName, data, size);
    auto backend = EmbeddedBackend::Open(dir, std::filesystem::path(engine::Resources::DataRoot()) / "backend");
    if (!backend) return 0;
    backend->LoginWithDeviceId({"fuzz-device", true}, nullptr, nullptr);
    backend->LoginWithEmail({"fuzz@example.org", "password", "T"}, nullptr, nullptr);
    backend->GetTitleData({}, nullptr, nullptr);
    backend->GetUserData({}, nullptr, nullptr);
    backend->UpdateUserData({{{"Level_08", "{}"}}}, nullptr, nullptr);
    backend->SendAccountRecoveryEmail({"fuzz@example.org", "t", "T"}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    backend->RecoveryMails();
    return 0;
}
