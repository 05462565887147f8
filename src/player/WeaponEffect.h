#pragma once
// The trail of a melee weapon object, shown while the hit-trail events say the weapon
// swings, and the name of the pooled effect made where it hits.
#include <string>

#include "combat/FighterRoles.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

class WeaponEffect : public engine::Component, public Velqo::Framework::Combat::IWeaponHitEffectSource {
public:
    engine::Ref<engine::GameObject> Trail;
    std::string hitEffect = "hitdust";

    void OnEnable() override;
    void OnDisable() override;

    void EnableTrail();
    void DisableTrail();

    std::string HitEffectName() const override { return hitEffect; }
};
