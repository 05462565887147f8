#pragma once
// Moves a fighter by its animation's root motion while a reaction state (a combat state of
// a layer other than "Body") plays. Claims the hub's single root-motion relay when created;
// the stance manager claims it too, and whichever starts last keeps it.
#include "engine/Component.h"
#include "engine/animation/Animator.h"
#include "framework/events/Callback.h"

namespace Velqo::Framework::Combat {

class AttackableObject;
class CombatAnimEventSystem;

class RootMotionComponent : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

    void UpdateRootMotion();
    bool IsRootMotionOn() const { return rootMotion_; }

private:
    void RootMotionOn() { rootMotion_ = true; }
    void RootMotionOff() { rootMotion_ = false; }
    Events::Callback<> Relay() { return {this, &RootMotionComponent::UpdateRootMotion}; }

    engine::Ref<engine::Animator> m_animator;
    engine::Ref<AttackableObject> m_actor;
    engine::Ref<CombatAnimEventSystem> cae;
    bool rootMotion_ = false;
};

} // namespace Velqo::Framework::Combat
