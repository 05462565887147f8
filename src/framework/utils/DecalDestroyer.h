#pragma once
// Ends a decal's life: after `lifeTime` from each enable it is destroyed, or, when pooled,
// handed back to the object pool (re-parented under it and deactivated) for reuse.
#include <functional>

#include "engine/Component.h"

namespace Velqo::Utils {

class DecalDestroyer : public engine::Component {
public:
    bool Pooled = true;
    float lifeTime = 5.f;

    // The transform that pooled decals return under; the object pool installs it. Without
    // one a pooled decal is only deactivated, which is all the pool needs to reuse it.
    static std::function<engine::Transform*()>& PoolRoot();

    DecalDestroyer();
    void OnEnable() override;
    void Disable();
};

} // namespace Velqo::Utils
