/*
 * Shows the saved honor in the menu by pulling it from the road manager whenever the widget starts
 * or is enabled. Refresh looks up whatever it still lacks and leaves the display untouched until
 * both the manager and the user data service are there, so it can be called at any time and
 * repeatedly.
 */
#include "frontend/honor/HonorRoadWidget.h"

#include "engine/Engine.h"
#include "frontend/honor/HonorRoadManager.h"
#include "services/PlatformServices.h"

namespace ps = Velqo::Framework::PlatformServices;

void HonorRoadWidget::Start() {
    if (!honorRoadManager) honorRoadManager = engine::Ref<HonorRoadManager>(engine::FindObjectOfType<HonorRoadManager>(true));
    if (engine::Slider* bar = honorBar.get()) {
        bar->minValue = 0.f;
        // Without a manager the cap is unknown and the bar's range stays 0 to 0; Refresh sets only
        // the value, not the range.
        bar->maxValue = honorRoadManager ? honorRoadManager->MaxHonorValue() : 0.f;
    }
    Refresh();
}

void HonorRoadWidget::OnEnable() { Refresh(); }

void HonorRoadWidget::Refresh() {
    if (!honorRoadManager) honorRoadManager = engine::Ref<HonorRoadManager>(engine::FindObjectOfType<HonorRoadManager>(true));
    if (!userDataService)
        if (ps::PlatformServices* facade = ps::PlatformServices::Instance()) userDataService = facade->GetService<ps::IUserDataService>();
    HonorRoadManager* road = honorRoadManager.get();
    if (!userDataService || !road) return;
    // The manager gets the service before it is asked for the stored honor below; one it already
    // holds is kept.
    if (!road->userDataService) road->userDataService = userDataService;
    const std::string stored = userDataService->GetUserData(HonorRoadManager::PLAYER_HONOR_VALUE);
    const float honor = road->GetHonorValueFromUserData();
    if (engine::Text* label = honorText.get()) label->text = stored.empty() ? std::string("0") : HonorText(honor);
    if (engine::Text* label = milestoneText.get()) label->text = road->GetMilestoneNameForHonor(honor);
    if (engine::Slider* bar = honorBar.get()) bar->SetValueWithoutNotify(honor);
}
