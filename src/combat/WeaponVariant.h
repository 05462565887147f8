#pragma once
// The look of a melee weapon object (its skin). The weapon pieces set it; the slash effects
// read it, so it lives here where both reach it.
#include "engine/Component.h"

namespace Velqo::Framework::Combat {

enum class eWeaponVariant {
    Axe_Normal = 0, Axe_Fire = 1, Axe_Madmax = 2, Axe_Tactical = 3,
    Club_Normal = 4, Club_Zeruvedi = 5, Club_Tiger = 6, Club_Vengeance = 7,
    Pipe_Normal = 8, Pipe_Fire = 9, Pipe_Madmax = 10, Pipe_Tactical = 11,
    Axe_Djinn = 12, Axe_Devrath = 13, Club_Prakriti = 14, Pipe_Devrath = 15, Pipe_Sunderban = 16,
    NONE = 17,
};

class WeaponVariant : public engine::Component {
public:
    eWeaponVariant _WeaponVariant = eWeaponVariant::NONE;
};

} // namespace Velqo::Framework::Combat
