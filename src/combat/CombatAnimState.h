#pragma once
// Animator-state listener on combat states: tells the fighter's hub when a combat state is
// entered or left, as an attack when the state is on the layer named "Body", else as a
// reaction (which switches root motion on and off).
#include "engine/animation/StateMachineBehaviour.h"

namespace Velqo::Framework::Combat {

class CombatAnimState final : public engine::StateMachineBehaviour {
public:
    static constexpr const char* TypeName = "CombatAnimState";
    static constexpr const char* AttackLayerName = "Body";

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
};

} // namespace Velqo::Framework::Combat
