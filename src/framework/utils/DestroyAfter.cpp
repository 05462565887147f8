/*
 * Schedules the object's destruction once, at Start, and registers Desactive so that it can be
 * invoked by name.
 */
#include "framework/utils/DestroyAfter.h"

#include "engine/GameObject.h"

namespace Velqo::Utils {

DestroyAfter::DestroyAfter() { RegisterMethod("Desactive", [this] { Desactive(); }); }

void DestroyAfter::Start() {
    if (destroyAfter > 0.f) Destroy(gameObject(), destroyAfter);
}

void DestroyAfter::Desactive() { gameObject()->SetActive(false); }

} // namespace Velqo::Utils
