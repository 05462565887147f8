#include "engine/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/media/MediaTypes.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

// Each engine folder registers its own types; this is the one call that reaches them all.
void RegisterEngineTypes() {
    RegisterAnimationTypes();
    RegisterUiTypes();
    RegisterMediaTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
}

} // namespace engine
