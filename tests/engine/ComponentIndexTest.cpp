// The index of live components answers every lookup as a walk of the world would: the same
// components, in scene order, through any mix of creation, late attaching, deactivation,
// destruction, scene moves and unloads.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class IMarked {
public:
    virtual ~IMarked() = default;
    virtual int Mark() const = 0;
};
class Plain : public Component {};
class Marked : public Component, public IMarked {
public:
    int Mark() const override { return 1; }
};
class MarkedPlain : public Plain, public IMarked {
public:
    int Mark() const override { return 2; }
};

// The answer of a walk: loaded scenes in order, objects in order, components in order.
template <class T>
std::vector<T*> Walk(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : Engine::Get().AllGameObjects(includeInactive))
        for (Component* c : go->GetComponents<Component>())
            if (auto* t = dynamic_cast<T*>(c); t && !c->IsPendingDestroy()) out.push_back(t);
    return out;
}

template <class T>
void ExpectSameAsWalk(const std::string& when) {
    for (bool inactive : {false, true}) {
        const auto walk = Walk<T>(inactive);
        EXPECT_EQ(FindObjectsOfType<T>(inactive), walk) << when << (inactive ? " (with inactive)" : "");
        EXPECT_EQ(FindObjectOfType<T>(inactive), walk.empty() ? nullptr : walk.front()) << when;
    }
}

class ComponentIndexTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
};

TEST_F(ComponentIndexTest, LookupsMatchAWalkOfTheWorldThroughRandomChanges) {
    std::mt19937 rng(11);
    Scene* first = Engine::Get().CreateScene("First", 0);
    Scene* second = Engine::Get().CreateScene("Second", 1);
    std::vector<Ref<GameObject>> objects;
    // Asked for before anything exists, so the lists are kept from the first object on.
    ExpectSameAsWalk<IMarked>("empty world");
    ExpectSameAsWalk<Plain>("empty world");
    for (int step = 0; step < 600; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        std::vector<GameObject*> alive;
        for (auto& r : objects)
            if (r && !r->IsPendingDestroy()) alive.push_back(r.get());
        GameObject* pick = alive.empty() ? nullptr : alive[rng() % alive.size()];
        switch (op) {
        case 0:
        case 1: {
            GameObject* go = Engine::Get().CreateGameObject("o" + std::to_string(step), rng() % 2 ? first : second);
            if (pick && rng() % 3 == 0 && pick->scene() == go->scene()) go->transform()->SetParent(pick->transform());
            objects.emplace_back(go);
            break;
        }
        case 2:
        case 3:
            if (pick) {
                // Attached late to an older object: it goes where a walk finds it, not at the end.
                switch (rng() % 3) {
                case 0: pick->AddComponent<Plain>(); break;
                case 1: pick->AddComponent<Marked>(); break;
                default: pick->AddComponent<MarkedPlain>(); break;
                }
            }
            break;
        case 4:
            if (pick) pick->SetActive(!pick->activeSelf());
            break;
        case 5:
            if (pick) Destroy(pick);
            break;
        case 6:
            if (pick) {
                auto comps = pick->GetComponents<Plain>();
                if (!comps.empty()) Destroy(comps.front());
            }
            break;
        case 7:
            if (pick && rng() % 4 == 0) DontDestroyOnLoad(pick);
            break;
        case 8:
            Engine::Get().Step(0.f);
            break;
        default:
            if (pick && rng() % 8 == 0) Engine::Get().DestroyImmediate(pick);
            break;
        }
        ExpectSameAsWalk<IMarked>("step " + std::to_string(step));
        ExpectSameAsWalk<Plain>("step " + std::to_string(step));
        ExpectSameAsWalk<Marked>("step " + std::to_string(step));
        if (HasFailure()) return;
    }
    Engine::Get().UnloadScene(first);
    ExpectSameAsWalk<IMarked>("after unloading a scene");
    // A type first asked for late is filled from the world as it stands.
    ExpectSameAsWalk<MarkedPlain>("first asked late");
}

TEST_F(ComponentIndexTest, AnInterfaceLookupReturnsTheImplementerAsThatInterface) {
    GameObject* a = CreateGameObject("A");
    a->AddComponent<Plain>();
    auto* implementer = a->AddComponent<MarkedPlain>();
    IMarked* found = FindObjectOfType<IMarked>();
    ASSERT_EQ(found, static_cast<IMarked*>(implementer));
    EXPECT_EQ(found->Mark(), 2);
    Destroy(a);
    EXPECT_EQ(FindObjectOfType<IMarked>(), nullptr) << "pending destruction";
    Engine::Get().Step(0.f);
    EXPECT_EQ(FindObjectOfType<IMarked>(), nullptr);
}

} // namespace
