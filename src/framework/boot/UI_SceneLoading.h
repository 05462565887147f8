#pragma once
// The two loading overlays: the menu's loading window ("scene_loading_ui"), whose bar runs
// from 50 to 95 while a level loads in the background, and the level's restart overlay,
// whose bar runs from 0 to 45 while the level reloads after a death. The engine reports
// load progress up to 0.9 until the scene activates, hence the ceilings.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

class UI_SceneLoading : public engine::Component {
public:
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Slider> progressBar; // 0 to 100
    std::shared_ptr<engine::SceneLoadOperation> sceneLoadOp;

    void Start() override;
    void Update() override;

    void SetPrgressLabelTo(const std::string& label);
    void SetPrgressTo(float progress);
    void SetSceneLoadOperation(std::shared_ptr<engine::SceneLoadOperation> sceneOp);

private:
    bool tracking_ = false;
};

class UI_SceneLoadingGameRestart : public engine::Component {
public:
    engine::Ref<engine::Text> loadingText;
    engine::Ref<engine::Slider> progressBar; // 0 to 100
    engine::Ref<engine::GameObject> visibilityLayer;
    std::shared_ptr<engine::SceneLoadOperation> sceneLoadOp;

    void Start() override;
    void Update() override;

    void SetPrgressLabelTo(const std::string& label);
    void SetPrgressTo(float progress);
    void SetSceneLoadOperation(std::shared_ptr<engine::SceneLoadOperation> sceneOp);
    // Loads the scene in the background, behind the level's restart overlay when it has one.
    static void LoadBehindOverlay(const std::string& scene);

private:
    bool tracking_ = false;
};
