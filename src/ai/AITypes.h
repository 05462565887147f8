#pragma once
// Enemy-wide enumerations. The rank enum lives with the settings records, which key the
// ally-alert table by it.
#include "framework/settings/SettingsRecords.h"

namespace Velqo::Framework::AI {

enum class AIAgentState { Idle = 0, Patroling = 1, Following = 2, Covering = 3, Looking = 4, Searching = 5, Attacking = 6 };

} // namespace Velqo::Framework::AI
