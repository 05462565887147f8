// The floor later level benchmarks are compared with: N capsule characters on a level
// mesh, each steered by a crowd agent walking to random destinations. One iteration is
// one engine frame at the physics step, so it holds one physics step (every controller
// moves) and one crowd update.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace {

constexpr float kHalfSize = 100.f; // a 200 x 200 m level

// Follows its agent with the capsule, as enemies do with their controllers.
class Walker : public Component {
public:
    void FixedUpdate() override {
        if (!agent || !controller) return;
        glm::vec3 v = agent->desiredVelocity();
        controller->Move((v + glm::vec3(0.f, -9.81f, 0.f)) * Time::fixedDeltaTime());
        if (!agent->pathPending() && agent->remainingDistance() < 1.f) agent->SetDestination(RandomPoint());
    }
    static glm::vec3 RandomPoint() {
        return {Random::Range(-kHalfSize + 5.f, kHalfSize - 5.f), 0.f, Random::Range(-kHalfSize + 5.f, kHalfSize - 5.f)};
    }
    NavMeshAgent* agent = nullptr;
    CharacterController* controller = nullptr;
};

void BuildWorld(int walkers) {
    Engine::Reset();
    Random::InitState(7);
    Engine::Get().CreateScene("Bench", 0);
    GameObject* ground = CreateGameObject("Ground");
    ground->transform()->SetPosition({0.f, -0.5f, 0.f});
    ground->AddComponent<BoxCollider>()->size = {2.f * kHalfSize, 1.f, 2.f * kHalfSize};
    ground->AddComponent<NavMeshSourceBox>()->size = {2.f * kHalfSize, 1.f, 2.f * kHalfSize};
    // Pillars in a grid, so paths bend.
    for (int x = -4; x <= 4; ++x)
        for (int z = -4; z <= 4; ++z) {
            GameObject* p = CreateGameObject("Pillar");
            p->transform()->SetPosition({x * 20.f + 10.f, 1.5f, z * 20.f + 10.f});
            p->AddComponent<BoxCollider>()->size = {3.f, 3.f, 3.f};
            auto* box = p->AddComponent<NavMeshSourceBox>();
            box->size = {3.f, 3.f, 3.f};
        }
    NavMesh::Rebuild();
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(walkers))));
    for (int i = 0; i < walkers; ++i) {
        GameObject* go = CreateGameObject("Walker");
        go->transform()->SetPosition({(i % side) * 2.f - side + 1.f, 1.08f, (i / side) * 2.f - side + 1.f});
        auto* w = go->AddComponent<Walker>();
        w->controller = go->AddComponent<CharacterController>();
        w->agent = go->AddComponent<NavMeshAgent>();
        w->agent->updatePosition = false; // the controller moves the body
        w->agent->SetDestination(Walker::RandomPoint());
    }
    // Let the first paths plan before measuring.
    for (int i = 0; i < 5; ++i) Engine::Get().Step(Time::fixedDeltaTime());
}

void BM_WorldPhysicsAndCrowdFrame(benchmark::State& state) {
    BuildWorld(static_cast<int>(state.range(0)));
    auto walkers = FindObjectsOfType<Walker>();
    std::vector<glm::vec3> start;
    for (Walker* w : walkers) start.push_back(w->transform()->position());
    for (auto _ : state) Engine::Get().Step(Time::fixedDeltaTime());
    // Shows the world really moves: mean metres walked per walker per frame.
    double walked = 0.0;
    for (size_t i = 0; i < walkers.size(); ++i) walked += glm::length(walkers[i]->transform()->position() - start[i]);
    state.counters["walkers"] = static_cast<double>(walkers.size());
    state.counters["m_per_frame"] = walked / static_cast<double>(walkers.size()) / static_cast<double>(state.iterations());
}
// A fixed number of frames for each N, the same in both floors: how much a frame costs depends on
// where the walkers have got to, so a count chosen by timing would compare different stretches.
BENCHMARK(BM_WorldPhysicsAndCrowdFrame)->Arg(10)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldPhysicsAndCrowdFrame)->Arg(100)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldPhysicsAndCrowdFrame)->Arg(1000)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
