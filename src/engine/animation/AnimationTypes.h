#pragma once
// Registers the animation components with the scene registry ("Animator": controller,
// speed, applyRootMotion, updateMode).
namespace engine {

void RegisterAnimationTypes();

} // namespace engine
