#pragma once
// The HUD's checkpoint bar: one star per checkpoint of the level along a slider that ends
// in a flag. Built once, a second after the level starts, from the saved progress; then
// it only moves forward as checkpoints are cleared, and the flag lights at the win.
#include <string>
#include <vector>

#include "campaign/LevelPanelHooks.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

class UI_CheckpointsProgress : public engine::Component, public ICheckpointsProgressBar {
public:
    engine::Color CheckpointNotCleared{0.5f, 0.5f, 0.5f, 1.f};
    engine::Color CheckpointCleared = engine::Color::white();
    engine::Ref<engine::Image> CheckPointFinalFlag;
    engine::Ref<engine::RectTransform> BarRect;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Transform> CheckPointStarHolder;
    std::string CheckPointStarPrefab; // template of a star (an image)
    int totalCheckPoints = 0;
    int checkpointsCaptured = 0;
    float deltaX = 0.f;
    float barWidth = 0.f;
    std::vector<engine::Ref<engine::GameObject>> Checkpoints; // the stars made

    static constexpr float InitParamsAfter = 1.f;

    UI_CheckpointsProgress();
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void InitParams();
    void OnCheckpointCleared(int id);
    void OnClearingMission() override;

private:
    static void Paint(engine::GameObject* star, const engine::Color& colour);
};
