// The back end's database file: opened (a damaged or wrong-shaped one is moved aside and
// replaced), then the calls a start makes: sign-in, title and player data, a data update,
// and the item economy's reads, a purchase and balance changes.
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
    backend->GetCatalogItems({"Arsenal"}, nullptr, nullptr);
    backend->GetStoreItems({"Arsenal", "Sale"}, nullptr, nullptr);
    backend->GetUserInventory({}, nullptr, nullptr);
    backend->PurchaseItem({"Arsenal", "101", "CO", 400, ""}, nullptr, nullptr);
    backend->AddUserVirtualCurrency({"CO", 5}, nullptr, nullptr);
    backend->SubtractUserVirtualCurrency({"CO", 5}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    backend->RecoveryMails();
    return 0;
}
