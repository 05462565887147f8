/*
 * Makes the animator and its update-mode enum known to the component registry under string names;
 * the controller is given by name and goes through SetControllerByName, while the other three
 * properties bind straight to member fields.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/animation/Animator.h"

namespace engine {

void RegisterAnimationTypes() {
    auto& registry = ComponentRegistry::Get();
    registry.RegisterEnum<AnimatorUpdateMode>({{"Normal", AnimatorUpdateMode::Normal},
                                               {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    registry.Register<Animator>("Animator")
        .Property<std::string>("controller", [](Animator& a, const std::string& name) { a.SetControllerByName(name); })
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("updateMode", &Animator::updateMode);
}

} // namespace engine
