/*
 * Registers the trigger base types with the engine's component registry under their text names.
 * TriggerBase also lists its one scene-file field, the components to run; the other two are
 * registered by name alone.
 */
#include "framework/triggers/TriggerTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/triggers/ITriggerSystemColliderObject.h"
#include "framework/triggers/TriggerActivatedComponentsBase.h"
#include "framework/triggers/TriggerBase.h"

namespace Velqo::Framework {

void RegisterTriggerTypes() {
    auto& registry = engine::ComponentRegistry::Get();
    registry.Register<TriggerBase>("TriggerBase")
        .Field("listOfTriggerActivatedComponents", &TriggerBase::listOfTriggerActivatedComponents);
    registry.Register<TriggerActivatedComponentsBase>("TriggerActivatedComponentsBase");
    registry.Register<ITriggerSystemColliderObject>("ITriggerSystemColliderObject");
}

} // namespace Velqo::Framework
