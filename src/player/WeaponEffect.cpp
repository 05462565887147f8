/*
 * Shows and hides a weapon's trail on the shared hit-trail events, listening only while enabled.
 */
#include "player/WeaponEffect.h"

#include "combat/HitTrail.h"

using Velqo::Framework::Combat::HitTrail;

void WeaponEffect::OnEnable() {
    // The trail starts hidden, whatever state it was left in before the component was enabled.
    DisableTrail();
    HitTrail::OnWeaponTrailEnable().Add({this, &WeaponEffect::EnableTrail});
    HitTrail::OnWeaponTrailDisable().Add({this, &WeaponEffect::DisableTrail});
}

void WeaponEffect::OnDisable() {
    HitTrail::OnWeaponTrailEnable().Remove({this, &WeaponEffect::EnableTrail});
    HitTrail::OnWeaponTrailDisable().Remove({this, &WeaponEffect::DisableTrail});
}

void WeaponEffect::EnableTrail() {
    if (Trail) Trail->SetActive(true);
}

void WeaponEffect::DisableTrail() {
    if (Trail) Trail->SetActive(false);
}
