// A catalogue item's JSON as the store service hands it over: read into the shop and honor
// lists in a release and a development build, taken as a sale entry by the sale pass, and
// every reader of its prices and custom data.
#include "FuzzSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frontend/store/Arsenal.h"

namespace ps = Velqo::Framework::PlatformServices;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const std::string json = fuzz::Text(data, size);
    auto* arsenal = engine::CreateGameObject("PlatformServices")->AddComponent<Arsenal>();
    auto store = std::make_shared<ps::BackendStoreService>();
    store->storeItems = {{1, json}, {2, json}};
    arsenal->storeService = store;
    for (bool development : {false, true}) {
        engine::Debug::isDebugBuild() = development;
        arsenal->LoadArsenalItems();
        arsenal->SaleItems = {{1, json}};
        arsenal->ChangeArsenalItemPricePerSale();
    }
    engine::Debug::isDebugBuild() = false;
    for (const auto* list : {&arsenal->ArsenalItems, &arsenal->HonorItems})
        for (const ArsenalItem& item : *list) {
            Arsenal::RoundPrice(item.CoinPrice);
            Arsenal::RoundPrice(item.DiamondPrice);
            Arsenal::RoundPrice(item.DiscountedPrice);
        }
    std::string why;
    if (auto record = ParseCatalogItemJson(json, why)) {
        const CustomDataJson& c = record->CustomData;
        Arsenal::IsItemLiveInProduction(c);
        Arsenal::GetIsHonorRewardFromCustomData(c);
        Arsenal::GetStatsFromCustomData(c);
        Arsenal::GetDeeplinkFromCustomData(c);
        Arsenal::GetInventoryItemTypeFromString(record->ItemClass);
    }
    Arsenal::GetCurrencyTypeFromVirtualCurrencyJson(json);
    Arsenal::GetDiscountedPriceFromSaleData(json);
    return 0;
}
