#pragma once
// A held melee weapon's hit box. Its window opens on "weapon_hitbox_start" and closes on
// "weapon_hitbox_end" or a cancel; while open, each physics step, when the attacker's
// current target is within reach it casts a ray from the weapon's "WeaponOrigin" child
// along the weapon's up axis against the target's layer, and lands one hit when the ray
// meets the target. Unlike a body window it does not ask whether the target is dead.
#include <string>

#include "engine/Component.h"
#include "engine/physics/Physics.h"
#include "framework/match/InterfaceRef.h"

namespace Velqo::Framework::Combat {

class AttackableObject;
class CombatAnimEventSystem;
class IWeaponHitEffectSource;

class WeaponCollision : public engine::Component {
public:
    static constexpr const char* weapon_hitbox_start = "weapon_hitbox_start";
    static constexpr const char* weapon_hitbox_end = "weapon_hitbox_end";
    static constexpr float defaultWeaponLength = 1.f;
    static constexpr float RayLength = 1000.f;

    float weaponLength = 0.f; // reach from the weapon to the target's origin; at least 1
    float AttackDistance = 1.5f;
    engine::RaycastHit hit; // the last ray hit

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    bool IsOpen() const { return bEnableCollision_; }

private:
    void OnHitBoxStart(const std::string& name);
    void OnHitBoxEnd(const std::string& name);
    void OnCancel();
    void Unsubscribe();

    engine::Ref<engine::Transform> weaponOrigin_;
    engine::Ref<CombatAnimEventSystem> cae_;
    engine::Ref<AttackableObject> selfRef_;
    InterfaceRef<IWeaponHitEffectSource> we_;
    bool subscribed_ = false; // a loose weapon (no parent) subscribes to nothing
    bool bEnableCollision_ = false;
};

} // namespace Velqo::Framework::Combat
