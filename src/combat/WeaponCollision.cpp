/*
 * Turns a fighter's attack events into at most one reported hit per opened window. Handlers on the
 * CombatAnimEventSystem found above the weapon raise and lower bEnableCollision_, and FixedUpdate
 * does its distance and ray tests only while that flag is up. OnEnable looks up the fighter's
 * components through the parent, so the weapon must already be attached when it is enabled. A
 * landed hit is passed on through the same event system, which closes the circle.
 */
#include "combat/WeaponCollision.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/FighterRoles.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_ObjectPooling.h"

namespace Velqo::Framework::Combat {

namespace {
constexpr const char* kNoHub = "FAILED TO LOCATE Combat Anim EventSystem";
}

void WeaponCollision::OnEnable() {
    if (!transform()->parent()) return; // a loose weapon on the ground
    // Raises a short reach to the default and keeps a longer one: 0 becomes 1, while 2.5 stays
    // 2.5.
    weaponLength = std::max(weaponLength, defaultWeaponLength);
    selfRef_ = gameObject()->GetComponentInParent<AttackableObject>();
    cae_ = gameObject()->GetComponentInParent<CombatAnimEventSystem>();
    weaponOrigin_ = transform()->Find("WeaponOrigin");
    we_ = GetComponent<IWeaponHitEffectSource>();
    if (!cae_) {
        engine::Debug::LogError(kNoHub);
        return;
    }
    // Unsubscribe passes these same object and method pairs to Remove, so a handler added here
    // needs its counterpart there.
    cae_->OnAttackHitBoxStartEvent.Add({this, &WeaponCollision::OnHitBoxStart});
    cae_->OnAttackHitBoxEndEvent.Add({this, &WeaponCollision::OnHitBoxEnd});
    cae_->OnAttackCancelEvent.Add({this, &WeaponCollision::OnCancel});
    subscribed_ = true;
}

void WeaponCollision::OnDisable() {
    // Closed before the early return, so a weapon disabled in mid-swing does not come back with
    // its window still open.
    bEnableCollision_ = false;
    if (!subscribed_) {
        if (transform()->parent()) engine::Debug::LogError(kNoHub);
        return;
    }
    Unsubscribe();
}

void WeaponCollision::Unsubscribe() {
    // Cleared even when the event system is already gone, in which case there is nothing left to
    // remove the handlers from.
    subscribed_ = false;
    if (!cae_) return;
    cae_->OnAttackHitBoxStartEvent.Remove({this, &WeaponCollision::OnHitBoxStart});
    cae_->OnAttackHitBoxEndEvent.Remove({this, &WeaponCollision::OnHitBoxEnd});
    cae_->OnAttackCancelEvent.Remove({this, &WeaponCollision::OnCancel});
}

void WeaponCollision::OnHitBoxStart(const std::string& name) {
    if (name == weapon_hitbox_start) bEnableCollision_ = true;
}

void WeaponCollision::OnHitBoxEnd(const std::string& name) {
    if (name == weapon_hitbox_end) bEnableCollision_ = false;
}

void WeaponCollision::OnCancel() { bEnableCollision_ = false; }

void WeaponCollision::FixedUpdate() {
    if (!bEnableCollision_ || !cae_) return;
    AttackableObject* target = selfRef_ ? selfRef_->GetCurrentAttackableObject() : nullptr;
    if (!target) {
        engine::Debug::Log("Attackable target is null");
        return;
    }
    // Reach is measured between the two transforms, not from the ray's origin. With weaponLength
    // 1, a target at exactly 1 passes and one at 1.2 is refused. A refusal leaves the window open,
    // so the next physics step tries again.
    const float distance = glm::distance(target->transform()->position(), transform()->position());
    if (distance > weaponLength) {
        engine::Debug::Log("Attackable distance is more: " + std::to_string(distance));
        return;
    }
    const glm::vec3 origin = weaponOrigin_ ? weaponOrigin_->position() : transform()->position();
    // The shift makes a mask of one layer: layer 8 gives 256. The ray is far longer than a usual
    // reach, so the distance test above is what limits the hit.
    if (!engine::Physics::Raycast(origin, transform()->up(), hit, RayLength, 1 << target->gameObject()->layer)) return;
    engine::Collider* collider = hit.collider.get();
    // Another fighter on the same layer can be struck instead of the target; that ray is ignored
    // and the window stays open.
    if (!collider || collider->gameObject()->GetComponentInParent<AttackableObject>() != target) return;
    // Lowered before the event is raised, so handlers already see the window closed and later
    // steps cannot land a second hit.
    bEnableCollision_ = false;
    cae_->TriggerAttackHitSuccessEvent(target, hit.point, collider, "");
    // The effect is optional, as the hit has been reported by now. The quaternion takes w first,
    // so these values mean no rotation.
    if (IWeaponHitEffectSource* effect = we_.get())
        if (kv_ObjectPooling* pool = kv_ObjectPooling::Instance())
            pool->Instantiate(effect->HitEffectName(), hit.point, glm::quat(1.f, 0.f, 0.f, 0.f));
}

} // namespace Velqo::Framework::Combat
