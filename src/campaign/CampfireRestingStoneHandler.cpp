/*
 * Adds the resting marker to listed stones that lack it, so enabling again creates no duplicates.
 */
#include "campaign/CampfireRestingStoneHandler.h"

#include "campaign/RestingMarkers.h"

void CampfireRestingStoneHandler::OnEnable() {
    for (const auto& stone : RestingStones)
        if (stone && !stone->GetComponent<IRestAnimationPlayingObject>()) stone->AddComponent<IRestAnimationPlayingObject>();
}
