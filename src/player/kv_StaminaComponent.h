#pragma once
// Holds the character's stamina; the stamina manager beside it charges and regenerates it.
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_StaminaComponent : public kv_UpdatableBehaviour, public IStaminaReadout {
    KV_UPDATABLE(kv_StaminaComponent)
public:
    float Stamina = 100.f;

    // In the melee game a character that is not a respawn takes the stamina saved with the
    // last cleared checkpoint.
    void Start() override;

    float CurrentStamina() const override { return Stamina; }
};
