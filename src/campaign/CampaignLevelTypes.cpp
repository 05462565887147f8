/*
 * Binds the level-side components to the names and fields that scene data uses, in the registry
 * that ComponentRegistry::Get returns. The shared campaign types go in first through
 * RegisterCampaignTypes, and the camp, checkpoint and navigation pieces follow. The quoted strings
 * are the contract with scene data, so renaming a C++ member need not touch them.
 */
#include "campaign/CampaignLevelTypes.h"

#include "campaign/Camp.h"
#include "campaign/CampController.h"
#include "campaign/CampSiteActivator.h"
#include "campaign/CampaignRegistration.h"
#include "campaign/CampfireRestingStoneHandler.h"
#include "campaign/CheckpointEnemyManager.h"
#include "campaign/NavigationSystem.h"
#include "campaign/kv_BrawlerMode.h"
#include "engine/ComponentRegistry.h"

void RegisterCampaignLevelTypes() {
    // The progress record, resting and the area triggers are registered there.
    RegisterCampaignTypes();
    auto& r = engine::ComponentRegistry::Get();

    r.Register<CampController>("CampController")
        .Field("campReference", &CampController::campReference)
        .Field("campPrefab", &CampController::campPrefab)
        .Field("campId", &CampController::campId)
        .Field("hasCampFire", &CampController::hasCampFire)
        .Field("fireCampRadius", &CampController::fireCampRadius);
    r.Register<Camp>("Camp");
    r.Register<CampSiteActivator>("CampSiteActivator").Field("campId", &CampSiteActivator::campId);
    r.Register<CheckpointEnemyManager>("CheckpointEnemyManager")
        .Field("checkpointCampIds", &CheckpointEnemyManager::checkpointCampIds);
    r.Register<CampfireRestingStoneHandler>("CampfireRestingStoneHandler")
        .Field("RestingStones", &CampfireRestingStoneHandler::RestingStones);
    // Like Camp above, these two are registered by name alone and expose no fields here.
    r.Register<NavigationSystem>("NavigationSystem");
    r.Register<kv_BrawlerMode>("kv_BrawlerMode");
}
