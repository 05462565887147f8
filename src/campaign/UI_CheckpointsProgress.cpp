/*
 * Keeps a slider, its stars and the final flag in step with the checkpoints cleared. Start delays
 * InitParams, which measures the bar, resets the count, places the stars and then replays the
 * saved progress through OnCheckpointCleared. The same method serves the clear event while the
 * component is enabled, and OnClearingMission fills the last segment.
 */
#include "campaign/UI_CheckpointsProgress.h"

#include <algorithm>

#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "framework/match/kv_EventHandler.h"

UI_CheckpointsProgress::UI_CheckpointsProgress() { RegisterMethod("InitParams", [this] { InitParams(); }); }

void UI_CheckpointsProgress::OnEnable() {
    kv_EventHandler::onCheckPointCleared.Add({this, &UI_CheckpointsProgress::OnCheckpointCleared});
}

void UI_CheckpointsProgress::OnDisable() {
    kv_EventHandler::onCheckPointCleared.Remove({this, &UI_CheckpointsProgress::OnCheckpointCleared});
}

void UI_CheckpointsProgress::Start() {
    Checkpoints.clear();
    Invoke("InitParams", InitParamsAfter);
}

void UI_CheckpointsProgress::Paint(engine::GameObject* star, const engine::Color& colour) {
    if (!star) return;
    if (auto* image = star->GetComponentInChildren<engine::Image>(true)) image->color = colour;
}

void UI_CheckpointsProgress::InitParams() {
    totalCheckPoints = static_cast<int>(engine::FindObjectsOfType<CheckpointAreaTrigger>(true).size());
    barWidth = BarRect ? BarRect->size().x : 0.f;
    // The extra segment leaves room for the flag at the end and keeps the divisor above zero when
    // the level has no checkpoints. With barWidth 400 and 3 checkpoints, deltaX is 100 and the
    // stars sit at -100, 0 and 100.
    deltaX = barWidth / static_cast<float>(totalCheckPoints + 1);
    if (engine::Slider* slider = progressBar.get()) {
        slider->maxValue = static_cast<float>(totalCheckPoints + 1);
        slider->SetValue(0.f);
    }
    checkpointsCaptured = 0;
    if (engine::Image* flag = CheckPointFinalFlag.get()) flag->color = CheckpointNotCleared;
    Checkpoints.clear();
    for (int i = 1; i <= totalCheckPoints; ++i) {
        engine::GameObject* star = engine::Instantiate(CheckPointStarPrefab, CheckPointStarHolder.get());
        if (!star) break; // the template is missing (logged by the loader)
        star->transform()->localScale = glm::vec3(1.f);
        if (auto* rect = star->GetComponent<engine::RectTransform>())
            rect->anchoredPosition = glm::vec2(deltaX * static_cast<float>(i) - barWidth / 2.f, 0.f);
        Paint(star, CheckpointNotCleared);
        Checkpoints.emplace_back(star);
    }
    const BrawlerGameProgressController* progress = BrawlerGameProgressController::Instance();
    // Must come last: the count is back at 0 and the stars exist, so a saved 2 passes the guard
    // and lights the first two.
    OnCheckpointCleared(progress ? progress->GetPlayerLastCheckPoint() : 0);
}

void UI_CheckpointsProgress::OnCheckpointCleared(int id) {
    // The bar only moves forward.
    if (id < checkpointsCaptured) return;
    checkpointsCaptured = id;
    if (engine::Slider* slider = progressBar.get()) slider->SetValue(static_cast<float>(id));
    // Clamping keeps the loop inside the stars made, which may be fewer than id, for example none
    // before InitParams has run.
    const int lit = std::clamp(id, 0, static_cast<int>(Checkpoints.size()));
    for (int i = 0; i < lit; ++i) Paint(Checkpoints[i].get(), CheckpointCleared);
}

void UI_CheckpointsProgress::OnClearingMission() {
    if (engine::Slider* slider = progressBar.get()) slider->SetValue(static_cast<float>(totalCheckPoints + 1));
    if (engine::Image* flag = CheckPointFinalFlag.get()) flag->color = CheckpointCleared;
}
