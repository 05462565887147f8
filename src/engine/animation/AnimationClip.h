#pragma once
// An animation clip as data: no poses, only what the game reacts to. Its length and
// loop flag drive state time; its events call methods by name on the animator's
// object; its root motion (a constant local velocity and yaw rate) moves the body.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"

namespace engine {

class DecodeContext;

struct AnimationEvent {
    enum class Arg { None, String, Int, Float };

    float time = 0.f; // normalised, 0..1 of the clip
    std::string functionName;
    Arg arg = Arg::None; // which one parameter the call passes
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0.f;

    MethodArgs Args() const;
};

struct AnimationClip {
    std::string name;
    float length = 1.f; // seconds, > 0
    bool loop = false;
    std::vector<AnimationEvent> events; // sorted by time
    glm::vec3 rootVelocity{0.f};        // local m/s
    float rootYawRate = 0.f;            // degrees per second about the up axis

    // Builds a clip from its JSON form; bad fields are reported through `ctx` and
    // skipped. `fallbackName` names a clip whose JSON has no "name" (its file name).
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, DecodeContext& ctx,
                                                   const std::string& fallbackName = "");
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// A clip asset "data/animation/clips/<name>.json" through Resources; null (logged) on a miss.
// Reloaded only when the Resources cache was cleared.
ClipPtr LoadAnimationClip(const std::string& name);

} // namespace engine
