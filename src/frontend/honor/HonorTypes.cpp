/*
 * Tells the component registry which honor road types exist and which of their members can be set
 * by name. RegisterHonorTypes first registers the plain data structures and then the screen's
 * components, binding each name to a member pointer. The one exception is the road asset, which is
 * given as a name and loaded through a setter.
 */
#include "frontend/honor/HonorTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "frontend/honor/HonorRewardIcon.h"
#include "frontend/honor/HonorRoadManager.h"
#include "frontend/honor/HonorRoadWidget.h"
#include "frontend/honor/UI_RewardCollectScreen.h"

void RegisterHonorTypes() {
    // The road asset is built from these structures, and the "road" property below loads it, so
    // their fields are registered first.
    RegisterHonorRoadData();
    auto& r = engine::ComponentRegistry::Get();
    // Only the parts set in the scene are listed. Running state such as the honor values, the
    // built node and reward lists and the services stays out and is filled in by code. A new scene
    // part needs a line here as well as its member.
    r.Register<HonorRoadManager>("HonorRoadManager")
        .Field("rewardTileTemplate", &HonorRoadManager::rewardTileTemplate)
        .Field("nodeTemplate", &HonorRoadManager::nodeTemplate)
        .Field("milestoneTemplate", &HonorRoadManager::milestoneTemplate)
        .Field("unlockedNodeSprite", &HonorRoadManager::unlockedNodeSprite)
        .Field("unlockedMilestoneSprite", &HonorRoadManager::unlockedMilestoneSprite)
        .Field("visibilityLayer", &HonorRoadManager::visibilityLayer)
        .Field("rewardHolder", &HonorRoadManager::rewardHolder)
        .Field("nodeHolder", &HonorRoadManager::nodeHolder)
        .Field("progressFx", &HonorRoadManager::progressFx)
        .Field("honorMarker", &HonorRoadManager::honorMarker)
        .Field("progressSlider", &HonorRoadManager::progressSlider)
        .Field("scrollView", &HonorRoadManager::scrollView)
        .Field("honorText", &HonorRoadManager::honorText)
        .Field("rewardScreen", &HonorRoadManager::rewardScreen)
        .Field("continueButton", &HonorRoadManager::continueButton)
        .Field("continueLabel", &HonorRoadManager::continueLabel)
        .Field("partnerButton", &HonorRoadManager::partnerButton)
        .Property<std::string>("road", [](HonorRoadManager& m, const std::string& name) {
            // The scene holds just the asset's name. Load returns null for a missing or unusable
            // asset, so the manager's road may be empty after this and its users have to allow for
            // that.
            m.road = HonorRoadSO::Load(name);
        });
    r.Register<HonorRewardIcon>("HonorRewardIcon")
        .Field("icon", &HonorRewardIcon::icon)
        .Field("nameText", &HonorRewardIcon::nameText)
        .Field("descriptionText", &HonorRewardIcon::descriptionText)
        .Field("countLabel", &HonorRewardIcon::countLabel)
        .Field("collectLabel", &HonorRewardIcon::collectLabel)
        .Field("collectedTick", &HonorRewardIcon::collectedTick)
        .Field("button", &HonorRewardIcon::button);
    r.Register<UI_HonorNodeController>("UI_HonorNodeController")
        .Field("honorText", &UI_HonorNodeController::honorText)
        .Field("marker", &UI_HonorNodeController::marker);
    // The reward itself isn't a field here: InitWithReward supplies it for each showing, and the
    // services are taken at the same moment.
    r.Register<UI_RewardCollectScreen>("UI_RewardCollectScreen")
        .Field("backButton", &UI_RewardCollectScreen::backButton)
        .Field("weaponPicture", &UI_RewardCollectScreen::weaponPicture)
        .Field("characterPicture", &UI_RewardCollectScreen::characterPicture)
        .Field("shadowPicture", &UI_RewardCollectScreen::shadowPicture)
        .Field("nameText", &UI_RewardCollectScreen::nameText)
        .Field("classText", &UI_RewardCollectScreen::classText)
        .Field("effectAnchor", &UI_RewardCollectScreen::effectAnchor);
    // The manager reference may be left unset in the scene, because the widget searches for one
    // itself.
    r.Register<HonorRoadWidget>("HonorRoadWidget")
        .Field("honorText", &HonorRoadWidget::honorText)
        .Field("milestoneText", &HonorRoadWidget::milestoneText)
        .Field("honorBar", &HonorRoadWidget::honorBar)
        .Field("honorRoadManager", &HonorRoadWidget::honorRoadManager);
}
