/*
 * Clip events reach Enable and Disable through the methods registered by name in the constructor,
 * while stance and cancel events come from the hub on the same object and lead to DisableAll. Limb
 * trails are switched directly as objects; the weapon's trail is reached through static events
 * shared by all instances. OnEnable subscribes and OnDisable takes the same subscriptions back.
 */
#include "combat/HitTrail.h"

#include "combat/CombatAnimEventSystem.h"

namespace Velqo::Framework::Combat {

namespace {
// An unassigned trail is skipped, so a fighter may have fewer than five.
void Show(const engine::Ref<engine::GameObject>& trail, bool visible) {
    if (trail) trail->SetActive(visible);
}
} // namespace

Events::Multicast<>& HitTrail::OnWeaponTrailEnable() {
    static Events::Multicast<> event;
    return event;
}

Events::Multicast<>& HitTrail::OnWeaponTrailDisable() {
    static Events::Multicast<> event;
    return event;
}

HitTrail::HitTrail() {
    RegisterMethod("Enable", [this](const engine::MethodArgs& args) {
        Enable(static_cast<TrailPoint>(engine::MethodArg<int>(args, 0)));
    });
    RegisterMethod("Disable", [this](const engine::MethodArgs& args) {
        Disable(static_cast<TrailPoint>(engine::MethodArg<int>(args, 0)));
    });
}

void HitTrail::OnEnable() {
    // Done before the hub lookup, so trails start hidden even on a fighter without a hub.
    for (auto* trail : {&HeadTrail, &LeftHandTrail, &RightHandTrail, &LeftLegTrail, &RightLegTrail}) Show(*trail, false);
    cae_ = GetComponent<CombatAnimEventSystem>();
    if (!cae_) return;
    // DisableAll takes no stance, hence the lambda. Its token is kept because removal needs it;
    // one token serves both events.
    const Events::Callback<const ICombatStance*> onStance(this, [this](const ICombatStance*) { DisableAll(); });
    stanceTokens_ = {onStance.Token()};
    cae_->OnCombatStanceAnimationChange.Add(onStance);
    cae_->OnCombatStanceFinished.Add(onStance);
    cae_->OnAttackCancelEvent.Add({this, &HitTrail::DisableAll});
}

void HitTrail::OnDisable() {
    if (!cae_) return;
    for (auto token : stanceTokens_) {
        cae_->OnCombatStanceAnimationChange.Remove(token);
        cae_->OnCombatStanceFinished.Remove(token);
    }
    stanceTokens_.clear();
    cae_->OnAttackCancelEvent.Remove({this, &HitTrail::DisableAll});
}

void HitTrail::Enable(TrailPoint atPoint) {
    switch (atPoint) {
    case TrailPoint::Head: Show(HeadTrail, true); break;
    case TrailPoint::LeftHand: Show(LeftHandTrail, true); break;
    case TrailPoint::RightHand: Show(RightHandTrail, true); break;
    case TrailPoint::LeftLeg: Show(LeftLegTrail, true); break;
    case TrailPoint::RightLeg: Show(RightLegTrail, true); break;
    case TrailPoint::Weapon: OnWeaponTrailEnable().Invoke(); break;
    case TrailPoint::None:
    case TrailPoint::BothHands: break;
    }
}

void HitTrail::Disable(TrailPoint) { DisableAll(); }

void HitTrail::DisableAll() {
    for (auto* trail : {&HeadTrail, &LeftHandTrail, &RightHandTrail, &LeftLegTrail, &RightLegTrail}) Show(*trail, false);
    // Sent even when no weapon trail is showing, so listeners must accept repeated disables.
    OnWeaponTrailDisable().Invoke();
}

} // namespace Velqo::Framework::Combat
