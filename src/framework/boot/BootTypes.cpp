/*
 * Registers the boot and loading components by name, with member pointers to the references they
 * expose as fields. The two loading classes share no base, so each lists its own label and bar.
 * Their sceneLoadOp is left out because SetSceneLoadOperation supplies it at run time.
 */
#include "framework/boot/BootTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/boot/LoadApplicationScene.h"
#include "framework/boot/LoadingScreenScript.h"
#include "framework/boot/UI_SceneLoading.h"

void RegisterBootTypes() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<LoadApplicationScene>("LoadApplicationScene");
    r.Register<LoadingScreenScript>("LoadingScreenScript").Field("splashBg", &LoadingScreenScript::splashBg);
    r.Register<UI_SceneLoading>("UI_SceneLoading")
        .Field("loadingText", &UI_SceneLoading::loadingText)
        .Field("progressBar", &UI_SceneLoading::progressBar);
    r.Register<UI_SceneLoadingGameRestart>("UI_SceneLoadingGameRestart")
        .Field("loadingText", &UI_SceneLoadingGameRestart::loadingText)
        .Field("progressBar", &UI_SceneLoadingGameRestart::progressBar)
        .Field("visibilityLayer", &UI_SceneLoadingGameRestart::visibilityLayer);
}
