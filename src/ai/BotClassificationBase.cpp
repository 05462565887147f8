#include "ai/BotClassificationBase.h"

#include "ai/PerceptionSenses.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/GameObject.h"

void BotClassificationBase::Awake() {
    // Before the brain's set-up restores a saved health, so a restored value wins.
    ApplyHealthOverride();
}

void BotClassificationBase::Start() {
    if (auto* hearing = GetComponent<AiListener>()) hearing->listener = OverrideHearing;
}

void BotClassificationBase::Update() {
    // A health added after this component still gets the type's value, on its first frame.
    if (!healthComponent) ApplyHealthOverride();
    if (!deathEventDispatched && healthComponent && healthComponent->Health <= 0) {
        deathEventDispatched = true;
        onBotDeath.Dispatch();
    }
}

void BotClassificationBase::ApplyHealthOverride() {
    if (healthComponent) return;
    healthComponent = GetComponent<kv_AIShooterHealth>();
    if (healthComponent) healthComponent->OverrideHealthInitially(OverrideHealth);
}
