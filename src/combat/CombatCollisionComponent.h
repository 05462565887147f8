#pragma once
// A body hit box (on a hand, foot or head bone). Its window opens on the clip event named
// `eventToActive`, closes on any hit-box end event or a cancel, and while open tests an
// overlap sphere each physics step. It lands at most one hit, and only on the attacker's
// current target while that target lives; other fighters and the attacker itself are
// passed over.
#include <string>

#include "engine/Component.h"
#include "engine/physics/Physics.h"

namespace Velqo::Framework::Combat {

class AttackableObject;
class CombatAnimEventSystem;

class CombatCollisionComponent : public engine::Component {
public:
    std::string eventToActive; // e.g. "right_arm_hitbox_start"; also the window's name in a hit
    float radius = 0.26f;      // metres
    engine::LayerMask layerMask;
    bool debug = false;
    bool wiresphere = false;

    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    bool IsOpen() const { return bEnableCollision_; }

private:
    void OnHitBoxStart(const std::string& name);
    void OnHitBoxEnd(const std::string& name);
    void OnCancel();

    engine::Ref<CombatAnimEventSystem> cae_;
    engine::Ref<AttackableObject> selfRef_;
    bool bEnableCollision_ = false;
};

} // namespace Velqo::Framework::Combat
