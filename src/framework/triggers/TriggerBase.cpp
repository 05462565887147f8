#include "framework/triggers/TriggerBase.h"

namespace Velqo::Framework {

void TriggerBase::ExecuteTrigger() {
    triggerComplete.Invoke(this);
    // Copied: an activated component may edit the list.
    const auto components = listOfTriggerActivatedComponents;
    for (const auto& component : components)
        if (component) component->ActivateOnTrigger(); // destroyed entries read null
}

} // namespace Velqo::Framework
