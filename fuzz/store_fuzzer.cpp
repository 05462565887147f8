// The back end's item-economy seeds: the input is one of the catalogue, store or currency
// files (chosen by its first byte; the others are the game's own), then the calls the store
// services make read back what was seeded, and the services read the answers.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "platform/backend/EmbeddedBackend.h"
#include "services/StoreServices.h"

using namespace platform::backend;
namespace fs = std::filesystem;
namespace ps = Velqo::Framework::PlatformServices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const auto dir = fuzz::FreshDir("store");
    const fs::path seeds = dir / "seed";
    fs::create_directories(seeds);
    const fs::path game = fs::path(engine::Resources::DataRoot()) / "backend";
    const char* files[] = {EmbeddedBackend::kCatalogSeed, EmbeddedBackend::kStoresSeed, EmbeddedBackend::kCurrenciesSeed};
    const int chosen = data[0] % 3;
    for (int i = 0; i < 3; ++i) {
        if (i == chosen)
            fuzz::WriteFile(seeds / files[i], data + 1, size - 1);
        else
            fs::copy_file(game / files[i], seeds / files[i]);
    }
    auto backend = EmbeddedBackend::Open(dir / "data", seeds);
    if (!backend) return 0;
    SetClient(backend);
    backend->LoginWithDeviceId({"fuzz-device", true}, nullptr, nullptr);
    fuzz::DeliverAnswers();
    auto store = std::make_shared<ps::BackendStoreService>();
    auto sale = std::make_shared<ps::BackendSaleService>();
    auto inventory = std::make_shared<ps::BackendInventoryService>();
    auto currency = std::make_shared<ps::BackendCurrencyService>();
    store->Initialize();
    sale->Initialize();
    inventory->Initialize();
    currency->Initialize();
    fuzz::DeliverAnswers();
    // Buy every item at each price it is listed for, in the catalogue and in the sale store.
    std::optional<GetCatalogItemsResult> catalog;
    backend->GetCatalogItems({"Arsenal"}, [&](const GetCatalogItemsResult& r) { catalog = r; }, nullptr);
    fuzz::DeliverAnswers();
    if (catalog)
        for (const CatalogItem& item : catalog->Catalog)
            for (const auto& [code, price] : item.VirtualCurrencyPrices) {
                backend->PurchaseItem({"Arsenal", item.ItemId, code, price, ""}, nullptr, nullptr);
                backend->PurchaseItem({"Arsenal", item.ItemId, code, price, "Sale"}, nullptr, nullptr);
                backend->AddUserVirtualCurrency({code, price + 1}, nullptr, nullptr);
                backend->SubtractUserVirtualCurrency({code, 1}, nullptr, nullptr);
            }
    fuzz::DeliverAnswers();
    inventory->UpdateInventory();
    ps::CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
    fuzz::DeliverAnswers();
    SetClient(nullptr);
    return 0;
}
