#include "engine/EngineTypes.h"



namespace engine {

// Each engine folder registers its own types; this is the one call that reaches them all.
void RegisterEngineTypes() {

}

} // namespace engine
