#pragma once
// A limb's hit volume for the enemy's animation-driven melee: while its limb object is
// switched on (by AI_AnimCallbacks), the first living player it touches takes `Damage`
// and the limb switches itself off, so one swing hits at most once.
#include "engine/Component.h"
#include "framework/match/DamageData.h"

class AI_Melee : public engine::Component {
public:
    int Damage = 0;
    Velqo::Framework::Combat::DamageData damageData;

    void OnTriggerEnter(engine::Collider* other) override;
};
