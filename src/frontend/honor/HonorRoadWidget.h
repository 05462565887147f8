#pragma once
// The main menu's honor widget: the current honor, its milestone's name and a bar up to the cap.
#include <memory>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "services/UserDataService.h"

class HonorRoadManager;

class HonorRoadWidget : public engine::Component {
public:
    engine::Ref<engine::Text> honorText, milestoneText;
    engine::Ref<engine::Slider> honorBar;
    engine::Ref<HonorRoadManager> honorRoadManager;
    std::shared_ptr<Velqo::Framework::PlatformServices::IUserDataService> userDataService;

    void Start() override;
    void OnEnable() override;
    void Refresh();
};
