#pragma once
// The "player reached this place" volume: it fires when one of the player's box colliders
// (those under the scene's trigger-system collider objects) enters its trigger collider,
// and tells OnAreaLeft when such a collider leaves. The player's colliders are new after
// every spawn, so it looks them up again at each local player spawn.
#include <functional>
#include <vector>

#include "engine/Object.h"
#include "engine/physics/Collider.h"
#include "framework/triggers/ITriggerSystemColliderObject.h"
#include "framework/triggers/TriggerBase.h"

class AreaReachedTrigger : public Velqo::Framework::TriggerBase {
public:
    using ColliderObject = Velqo::Framework::ITriggerSystemColliderObject;

    engine::Ref<engine::BoxCollider> triggerCollider;
    std::vector<engine::Ref<ColliderObject>> checkCollisionWith;
    // Off while something must go on living on the trigger's object.
    bool destroyOnComplete = true;
    std::function<void()> OnAreaLeft;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void InitializeTrigger() override;

private:
    bool BelongsTo(const ColliderObject* object, const engine::Collider* other) const;
};
