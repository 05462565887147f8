#pragma once
// Marks the collider objects that belong to the trigger system; it has no behaviour.
#include "engine/Component.h"

namespace Velqo::Framework {

class ITriggerSystemColliderObject : public engine::Component {};

} // namespace Velqo::Framework
