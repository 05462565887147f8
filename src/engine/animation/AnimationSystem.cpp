#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace engine {

void AnimationSystem::Add(Animator* animator) { animators_.emplace_back(animator); }

void AnimationSystem::OnAnimate(float dt) {
    const float unscaled = Engine::Get().time().unscaledDeltaTime;
    // Animators that wake during the pass (from clip events) start with the next one.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count && i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->Update(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
    }
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

} // namespace engine
