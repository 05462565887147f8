#pragma once
// Collects the triggers of the loaded scenes (the campaign's navigation system
// initialises them at the first spawn).
#include <vector>

#include "engine/Object.h"
#include "framework/triggers/TriggerBase.h"

namespace Velqo::Framework {

class ReturnTriggerableObjectsIntoCommand {
public:
    // Replaces `triggers` with every active TriggerBase, in scene order.
    void Execute(std::vector<engine::Ref<TriggerBase>>& triggers) const;
};

} // namespace Velqo::Framework
