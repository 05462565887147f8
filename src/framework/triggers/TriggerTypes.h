#pragma once
// Scene-file registration of the trigger bases, so derived triggers can take their fields.
namespace Velqo::Framework {

void RegisterTriggerTypes();

} // namespace Velqo::Framework
