/*
 * Starts a timer each time the decal is enabled; when it runs out, Disable destroys the object or
 * returns it to the pool.
 */
#include "framework/utils/DecalDestroyer.h"
#include "engine/SessionState.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Velqo::Utils {

std::function<engine::Transform*()>& DecalDestroyer::PoolRoot() {
    static engine::SessionValue<std::function<engine::Transform*()>> root{{}};
    return root.get();
}

// The name must match the one OnEnable passes to Invoke.
DecalDestroyer::DecalDestroyer() { RegisterMethod("Disable", [this] { Disable(); }); }

void DecalDestroyer::OnEnable() { Invoke("Disable", lifeTime); }

void DecalDestroyer::Disable() {
    if (!Pooled) {
        Destroy(gameObject());
        return;
    }
    // Either the function or the transform it returns may be absent; the decal then keeps its
    // parent.
    if (auto& root = PoolRoot())
        if (engine::Transform* parent = root()) transform()->SetParent(parent);
    gameObject()->SetActive(false);
}

} // namespace Velqo::Utils
