// What building a scene costs as its objects nest deeper: a chain of N objects, each the
// child of the one before, up to the loader's nesting limit. Expansion copies each object
// once, so the cost grows with N (the reported complexity), not with N squared.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneLoader.h"

using namespace engine;

namespace {

// L1 > L2 > ... > Ln, each with a collider and a few fields to copy.
Json Chain(int levels) {
    Json root;
    Json* at = &root;
    for (int i = 1; i <= levels; ++i) {
        *at = {{"name", "L" + std::to_string(i)},
               {"transform", {{"position", {0, 1, 0}}}},
               {"components", {{{"type", "BoxCollider"}, {"size", {1, 1, 1}}, {"isTrigger", true}}}},
               {"children", Json::array({Json::object()})}};
        if (i == levels) (*at)["children"] = Json::array();
        else at = &(*at)["children"][0];
    }
    return {{"objects", Json::array({root})}};
}

void BM_BuildNestedScene(benchmark::State& state) {
    Debug::loggerEnabled() = false;
    RegisterEngineTypes();
    const Json doc = Chain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Engine::Reset();
        Scene* scene = Engine::Get().CreateScene("Bench", -1);
        benchmark::DoNotOptimize(SceneLoader::BuildScene(doc, "scenes/Bench.json", *scene));
    }
    Engine::Reset();
    Debug::loggerEnabled() = true;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildNestedScene)->RangeMultiplier(2)->Range(8, SceneLoader::kMaxNesting)->Complexity(benchmark::oN);

} // namespace
