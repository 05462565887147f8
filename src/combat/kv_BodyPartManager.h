#pragma once
// The kit's body-part manager on the player's model: its hit boxes, the collider the last
// melee hit struck (handed over by AttackableObject), and the death push that turns the
// player's body into a ragdoll.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/physics/Collider.h"

namespace Velqo::Framework::Combat {

struct BodyHitBox {
    std::string Name;
    int Bone = 0; // the humanoid bone it covers
    float DamageMultiplier = 1.f;
    engine::Ref<engine::Collider> collider;
};

class kv_BodyPartManager : public engine::Component {
public:
    static constexpr float PlayerDeathPush = 15.f;

    std::vector<BodyHitBox> HitBoxes;
    engine::Ref<engine::Transform> pelvis;            // pushed when no struck collider is known
    engine::Ref<engine::Component> playerAnimations; // the kit's player-animation driver, removed at death

    void SetLastHitCollider(engine::Collider* collider) { lastHitCollider_ = collider; }
    engine::Collider* LastHitCollider() const { return lastHitCollider_.get(); }

    // Disables the animator, pushes the struck part (or the pelvis) backward from the
    // pelvis, removes the player-animation driver and detaches the body so it stays where
    // it falls.
    void TriggerPlayerRagdoll();

private:
    engine::Ref<engine::Collider> lastHitCollider_;
};

} // namespace Velqo::Framework::Combat
