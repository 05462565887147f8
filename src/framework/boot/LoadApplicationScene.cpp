#include "framework/boot/LoadApplicationScene.h"

#include "engine/Debug.h"
#include "engine/SceneManager.h"

void LoadApplicationScene::Start() {
    engine::Debug::unityLoggerEnabled() = false;
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex + 1);
}
