#pragma once
// The phone HUD as a scene file lays it out: the hub, its fist panel, the attack button
// bound to the hub's handlers and the floating stick, beside a camera rig.
#include "engine/SceneLoader.h"

namespace touchtest {

// `attackButton` adds fields to the attack button's component; `rig` is the rig object.
engine::Json PhoneHudScene(const engine::Json& attackButton, const engine::Json& rig);

} // namespace touchtest
