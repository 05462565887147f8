// Template files: parsed under the data files' limits and instantiated with every game
// type (the shipped templates are there to be placed), then one frame.
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    engine::Engine::Reset();
    const auto doc = engine::Resources::ParseJson(fuzz::Text(data, size), "templates/Fuzz.json");
    if (!doc) return 0;
    engine::Engine::Get().CreateScene("Fuzz", -1);
    engine::InstantiateFromJson(*doc, "Fuzz");
    engine::Engine::Get().Step(1.f / 30.f);
    return 0;
}
