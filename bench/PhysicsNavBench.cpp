// Costs of the physics the game leans on every step: the player's capsule moves and ground
// probe, hit-window overlaps and bullet rays among a level's colliders, and a step with
// ragdoll-sized bodies falling.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// A ground plane and `crates` static boxes in rows, as a level's clutter.
void BuildLevel(int crates) {
    Engine::Reset();
    Engine::Get().CreateScene("Bench", 0);
    CreateGameObject("Ground")->AddComponent<MeshCollider>()->SetPlane({400.f, 400.f});
    for (int i = 0; i < crates; ++i) {
        GameObject* go = CreateGameObject("Crate");
        go->transform()->SetPosition({static_cast<float>(i % 20) * 4.f + 10.f, 0.5f, static_cast<float>(i / 20) * 4.f});
        go->AddComponent<BoxCollider>();
    }
}

CharacterController* Hero() {
    GameObject* go = CreateGameObject("Hero");
    go->transform()->SetPosition({0.f, 1.08f, 0.f});
    return go->AddComponent<CharacterController>();
}

void BM_PhysicsCharacterMove(benchmark::State& state) {
    BuildLevel(static_cast<int>(state.range(0)));
    CharacterController* cc = Hero();
    float x = 0.1f;
    for (auto _ : state) {
        cc->Move({x, -0.2f, 0.03f});
        if (cc->transform()->position().x > 5.f || cc->transform()->position().x < -5.f) x = -x;
    }
}
BENCHMARK(BM_PhysicsCharacterMove)->Arg(0)->Arg(300);

// The controller's ground probe starts inside its own capsule, which the cast skips.
void BM_PhysicsGroundProbe(benchmark::State& state) {
    BuildLevel(static_cast<int>(state.range(0)));
    CharacterController* cc = Hero();
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::SphereCast(cc->transform()->position(), 0.05f, {0.f, -1.f, 0.f}, hit, 1.5f,
                                                     Physics::AllLayers, QueryTriggerInteraction::Ignore));
}
BENCHMARK(BM_PhysicsGroundProbe)->Arg(0)->Arg(300);

void BM_PhysicsOverlapSphere(benchmark::State& state) {
    BuildLevel(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Physics::OverlapSphere({30.f, 0.5f, 4.f}, 1.f));
}
BENCHMARK(BM_PhysicsOverlapSphere)->Arg(0)->Arg(300);

void BM_PhysicsRaycast(benchmark::State& state) {
    BuildLevel(static_cast<int>(state.range(0)));
    RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast({0.f, 0.5f, 4.2f}, {1.f, 0.f, 0.f}, hit, 100.f));
}
BENCHMARK(BM_PhysicsRaycast)->Arg(0)->Arg(300);

// One physics step with `bodies` small boxes dropped onto the level (a few ragdolls' worth).
void BM_PhysicsStep(benchmark::State& state) {
    BuildLevel(300);
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* go = CreateGameObject("Limb");
        go->transform()->SetPosition(
            {static_cast<float>(i % 10) * 0.5f, 1.f + static_cast<float>(i / 10) * 0.6f, -5.f});
        go->AddComponent<BoxCollider>()->size = {0.2f, 0.4f, 0.2f};
        go->AddComponent<Rigidbody>();
    }
    for (auto _ : state) Engine::Get().Step(Time::fixedDeltaTime());
}
BENCHMARK(BM_PhysicsStep)->Arg(15)->Arg(60);

} // namespace
