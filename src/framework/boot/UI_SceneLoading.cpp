/*
 * Shows a scene load's progress on a label and a bar. SetSceneLoadOperation stores the operation
 * and turns tracking on; Update then copies its progress to the bar each frame until it is done.
 * Both overlays work this way but map progress to different ranges.
 */
#include "framework/boot/UI_SceneLoading.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/utils/kv_UtilityHelper.h"

namespace {
void SetLabel(engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}
// An unassigned bar is ignored, and setting the value this way does not call the slider's change
// listeners.
void SetBar(engine::Ref<engine::Slider>& bar, float value) {
    if (bar) bar->SetValueWithoutNotify(value);
}
} // namespace

// --- menu loading window

void UI_SceneLoading::Start() { SetPrgressTo(10.f); }

void UI_SceneLoading::SetPrgressLabelTo(const std::string& label) { SetLabel(loadingText, label); }
void UI_SceneLoading::SetPrgressTo(float progress) { SetBar(progressBar, progress); }

void UI_SceneLoading::SetSceneLoadOperation(std::shared_ptr<engine::SceneLoadOperation> sceneOp) {
    sceneLoadOp = std::move(sceneOp);
    SetPrgressLabelTo("Loading Scene...");
    SetPrgressTo(50.f);
    // A null operation still resets the label and bar, but Update then has nothing to follow.
    tracking_ = sceneLoadOp != nullptr;
}

void UI_SceneLoading::Update() {
    if (!tracking_) return;
    // The operation is a public field and may be cleared while tracked. Once tracking ends the bar
    // keeps its last value.
    if (!sceneLoadOp || sceneLoadOp->isDone) {
        tracking_ = false;
        return;
    }
    // Loading fills the upper half of the bar: progress 0.4 gives 50 + 20 = 70.
    SetPrgressTo(50.f + sceneLoadOp->progress * 100.f * 0.5f);
}

// --- restart overlay

void UI_SceneLoadingGameRestart::Start() {
    SetPrgressTo(0.f);
    if (visibilityLayer) visibilityLayer->SetActive(false);
}

void UI_SceneLoadingGameRestart::SetPrgressLabelTo(const std::string& label) { SetLabel(loadingText, label); }
void UI_SceneLoadingGameRestart::SetPrgressTo(float progress) { SetBar(progressBar, progress); }

void UI_SceneLoadingGameRestart::SetSceneLoadOperation(std::shared_ptr<engine::SceneLoadOperation> sceneOp) {
    // Start hid this layer, so it has to be shown before the progress can be seen.
    if (visibilityLayer) visibilityLayer->SetActive(true);
    sceneLoadOp = std::move(sceneOp);
    SetPrgressLabelTo("Loading Scene...");
    SetPrgressTo(0.f);
    tracking_ = sceneLoadOp != nullptr;
}

void UI_SceneLoadingGameRestart::Update() {
    if (!tracking_) return;
    if (!sceneLoadOp || sceneLoadOp->isDone) {
        tracking_ = false;
        return;
    }
    // No offset here, so progress 0.4 gives 20.
    SetPrgressTo(sceneLoadOp->progress * 100.f * 0.5f);
}

// The load starts before the overlay is looked up, so the scene loads even when no overlay is
// found.
void UI_SceneLoadingGameRestart::LoadBehindOverlay(const std::string& scene) {
    auto op = kv_UtilityHelper::LoadLevelAsync(scene);
    if (auto* overlay = engine::FindObjectOfType<UI_SceneLoadingGameRestart>(true); overlay && op)
        overlay->SetSceneLoadOperation(op);
}
