// Scene files: parsed under the data files' limits, built with every game type, then one
// frame (Start and Update of whatever was built).
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const auto doc = engine::Resources::ParseJson(fuzz::Text(data, size), "scenes/Fuzz.json");
    if (!doc) return 0;
    engine::Scene* scene = engine::Engine::Get().CreateScene("Fuzz", -1);
    engine::SceneLoader::BuildScene(*doc, "scenes/Fuzz.json", *scene);
    engine::Engine::Get().Step(1.f / 30.f);
    return 0;
}
