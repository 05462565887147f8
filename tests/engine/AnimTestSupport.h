#pragma once
// Shared pieces of the animation tests: a scene with one animated object, a sink that
// records clip-event calls, and controllers written as JSON.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"

namespace animtest {

using engine::Json;

// Records calls by name as "Name" or "Name(s:text)", "Name(i:3)", "Name(f:1.5)".
class EventSink : public engine::Component {
public:
    explicit EventSink(std::vector<std::string> names = {"Ev"}) {
        for (const auto& n : names)
            RegisterMethod(n, [this, n](const engine::MethodArgs& args) { calls.push_back(Describe(n, args)); });
    }
    static std::string Describe(const std::string& name, const engine::MethodArgs& args) {
        if (args.empty()) return name;
        const std::any& a = args[0];
        if (auto* s = std::any_cast<std::string>(&a)) return name + "(s:" + *s + ")";
        if (auto* i = std::any_cast<int>(&a)) return name + "(i:" + std::to_string(*i) + ")";
        if (auto* f = std::any_cast<float>(&a)) {
            std::string text = std::to_string(*f);
            text.erase(text.find_last_not_of('0') + 1);
            return name + "(f:" + text + ")";
        }
        return name + "(?)";
    }
    std::vector<std::string> calls;
};

// Parses a controller that must load without errors.
inline std::shared_ptr<engine::AnimatorController> Controller(const Json& j) {
    engine::DecodeContext ctx;
    ctx.where = "test.json";
    auto c = engine::AnimatorController::FromJson(j, ctx);
    for (const auto& e : ctx.errors) ADD_FAILURE() << e;
    return c;
}

// One layer "Base", one state "S" playing `clip` at `stateSpeed`.
inline Json OneStateController(const Json& clip, float stateSpeed = 1.f) {
    return Json{{"layers", Json::array({Json{{"name", "Base"},
                                             {"states", Json::array({Json{{"name", "S"}, {"clip", clip}, {"speed", stateSpeed}}})}}})}};
}

// Clip events calling "Ev" with their label as the string argument.
inline Json LabelledEvents(const std::vector<std::pair<float, std::string>>& events) {
    Json out = Json::array();
    for (const auto& [time, label] : events) out.push_back(Json{{"time", time}, {"function", "Ev"}, {"string", label}});
    return out;
}

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        engine::Engine::Get().CreateScene("Test", 0);
        go = engine::Engine::Get().CreateGameObject("Fighter");
        sink = go->AddComponent<EventSink>();
        animator = go->AddComponent<engine::Animator>();
    }
    void TearDown() override { engine::Engine::Reset(); }

    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& c : sink->calls) out.push_back(c.substr(c.find(':') + 1, c.size() - c.find(':') - 2));
        return out;
    }

    engine::GameObject* go = nullptr;
    EventSink* sink = nullptr;
    engine::Animator* animator = nullptr;
};

} // namespace animtest
