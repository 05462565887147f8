// The honor road's outside input: the honor stored in the per-player data (read back and
// written again as itself) and the road asset (loaded as the screen loads it, then placed
// on the strip for honors along it).
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Resources.h"
#include "frontend/honor/HonorRoadSO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const std::string text = fuzz::Text(data, size);
    if (const auto honor = ParseHonorText(text)) {
        if (!std::isfinite(*honor) || *honor < 0.f) std::abort();
        if (ParseHonorText(HonorText(*honor)) != honor) std::abort();
    }

    const auto dir = fuzz::FreshDir("honor");
    fuzz::WriteFile(dir / "HonorRoad.json", data, size);
    engine::Resources::SetDataRoot(dir.string());
    engine::Resources::ClearCache();
    if (const auto road = HonorRoadSO::Load(HonorRoadSO::AssetName)) {
        const std::vector<int> xs = road->NodePositions();
        const float width = xs.empty() ? 0.f : static_cast<float>(xs.back());
        for (float h : {0.f, 1.f, road->MaxHonorValue * 0.5f, road->MaxHonorValue, road->MaxHonorValue * 2.f}) {
            const RoadPlace place = PlaceOnRoad(*road, xs, width, h);
            if (!std::isfinite(place.position) || place.lastReached >= static_cast<int>(xs.size())) std::abort();
            road->GetMilestoneNameForHonor(h);
            road->HonorAfterLevel(h, h, false, false);
        }
    }
    return 0;
}
