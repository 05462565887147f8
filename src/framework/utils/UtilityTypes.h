#pragma once
// Scene-file registration of the tiny utility components (type names and field tables).
namespace Velqo::Utils {

void RegisterUtilityTypes();

} // namespace Velqo::Utils
