/*
 * Resets the engine for each test, builds collider objects in its scene and gathers physics
 * messages in one list. The builders add to the current engine, so they belong after SetUp. Listen
 * points a MessageLog at the fixture's list, Steps drives the engine, and its handlers append
 * lines in the order of delivery, which tests compare directly or through Count. Calling SetUp
 * again within a test replaces the engine but keeps the old messages, so the test has to clear
 * them.
 */
#pragma once
// A fresh engine with one scene, builders for collider objects, and a component that logs
// the physics messages its object receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using namespace engine;

// Logs "<receiver>:<message>:<other object>"; keeps the last collision record.
class MessageLog : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    Collision lastCollision;

    void OnTriggerEnter(Collider* o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(Collider* o) override { Add("TriggerStay", o); }
    void OnTriggerExit(Collider* o) override { Add("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        // Saved on enter only, so later stay and exit messages leave the impact's record in place.
        lastCollision = c;
        Add("CollisionEnter", c.collider);
    }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.collider); }

private:
    // Names are read at delivery, so renaming an object changes its later lines. Without a list
    // nothing is logged.
    void Add(const char* what, Collider* other) {
        if (lines) lines->push_back(gameObject()->name + ":" + what + ":" + (other ? other->gameObject()->name : "?"));
    }
};

inline GameObject* Place(const std::string& name, const glm::vec3& position) {
    GameObject* go = CreateGameObject(name);
    go->transform()->SetPosition(position);
    return go;
}
inline BoxCollider* Box(const std::string& name, const glm::vec3& center, const glm::vec3& size, int layer = 0) {
    GameObject* go = Place(name, center);
    go->layer = layer;
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}
inline SphereCollider* Sphere(const std::string& name, const glm::vec3& center, float radius) {
    auto* s = Place(name, center)->AddComponent<SphereCollider>();
    s->radius = radius;
    return s;
}
// A 200 m square floor at height y.
inline MeshCollider* Ground(float y = 0.f) {
    auto* mesh = Place("Ground", {0.f, y, 0.f})->AddComponent<MeshCollider>();
    mesh->SetPlane({200.f, 200.f});
    return mesh;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Engine::Get().CreateScene("Physics", 0);
    }

    MessageLog* Listen(GameObject* go) {
        auto* l = go->AddComponent<MessageLog>();
        l->lines = &messages;
        return l;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& m : messages) n += m == line ? 1 : 0;
        return n;
    }
    static void Steps(int n) {
        // Advances by exactly one fixed step per call, which lets tests expect one stay message
        // per step.
        for (int i = 0; i < n; ++i) Engine::Get().Step(Time::fixedDeltaTime());
    }

    std::vector<std::string> messages;
};

} // namespace physics_test
