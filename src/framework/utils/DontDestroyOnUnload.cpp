/*
 * Asks the engine to keep this object when scenes change.
 */
#include "framework/utils/DontDestroyOnUnload.h"

#include "engine/Engine.h"

namespace Velqo::Utils {

void DontDestroyOnUnload::SetToDontDestroy() { engine::DontDestroyOnLoad(gameObject()); }

} // namespace Velqo::Utils
