#pragma once
// The frame's animation pass: advances every active, enabled animator (in the order
// they woke) by the frame's game time, or by real time for UnscaledTime animators.
#include <vector>

#include "engine/Engine.h"

namespace engine {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    void Add(Animator* animator);
    void OnAnimate(float dt) override;

private:
    std::vector<Ref<Animator>> animators_;
};

} // namespace engine
