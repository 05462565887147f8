/*
 * Refills the caller's list with the triggers the engine finds; clearing it first keeps repeated
 * runs from adding duplicates.
 */
#include "framework/triggers/ReturnTriggerableObjectsIntoCommand.h"

#include "engine/Engine.h"

namespace Velqo::Framework {

void ReturnTriggerableObjectsIntoCommand::Execute(std::vector<engine::Ref<TriggerBase>>& triggers) const {
    triggers.clear();
    for (TriggerBase* trigger : engine::FindObjectsOfType<TriggerBase>()) triggers.emplace_back(trigger);
}

} // namespace Velqo::Framework
