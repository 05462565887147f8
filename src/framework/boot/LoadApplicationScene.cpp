/*
 * Loads the active scene's build index plus one, so index 0 leads to 1.
 */
#include "framework/boot/LoadApplicationScene.h"

#include "engine/Debug.h"
#include "engine/SceneManager.h"

void LoadApplicationScene::Start() {
    engine::Debug::loggerEnabled() = false;
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().buildIndex + 1);
}
