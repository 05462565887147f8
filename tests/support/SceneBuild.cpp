/*
 * Builds a scene document into the engine's active scene, creating one first if there is none, and
 * passes back the loader's result.
 */
#include "support/SceneBuild.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"

namespace testsupport {

std::vector<std::string> BuildInActiveScene(const engine::Json& doc, const std::string& file) {
    engine::Engine& engine = engine::Engine::Get();
    engine::Scene* scene = engine.ActiveScene();
    if (!scene) scene = engine.CreateScene("Untitled", -1);
    return engine::SceneLoader::BuildScene(doc, file, *scene);
}

} // namespace testsupport
