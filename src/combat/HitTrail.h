#pragma once
// Switches the limb trails of a fighter on and off from clip events ("Enable"/"Disable"
// with a TrailPoint as integer). Every new stance step, stance end and attack cancel hides
// them all, so a trail never outlives its move.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "framework/events/Multicast.h"

namespace Velqo::Framework::Combat {

class CombatAnimEventSystem;

enum class TrailPoint { None = 0, Head = 1, LeftHand = 2, RightHand = 3, LeftLeg = 4, RightLeg = 5, Weapon = 6, BothHands = 7 };

class HitTrail : public engine::Component {
public:
    // The held weapon's trail follows these (WeaponEffect).
    static Events::Multicast<>& OnWeaponTrailEnable();
    static Events::Multicast<>& OnWeaponTrailDisable();

    engine::Ref<engine::GameObject> HeadTrail;
    engine::Ref<engine::GameObject> LeftHandTrail;
    engine::Ref<engine::GameObject> RightHandTrail;
    engine::Ref<engine::GameObject> LeftLegTrail;
    engine::Ref<engine::GameObject> RightLegTrail;

    HitTrail();
    void OnEnable() override;
    void OnDisable() override;

    // BothHands and None show nothing.
    void Enable(TrailPoint atPoint);
    // Hides everything, whatever the point.
    void Disable(TrailPoint atPoint);
    void DisableAll();

private:
    engine::Ref<CombatAnimEventSystem> cae_;
    std::vector<Events::ListenerToken> stanceTokens_;
};

} // namespace Velqo::Framework::Combat
