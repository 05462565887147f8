#pragma once
// Per-enemy-type values (health, hearing) and the enemy's death signal. The enemy-type
// subclasses set their own values when made.
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/events/Signal.h"

class kv_AIShooterHealth;

class BotClassificationBase : public engine::Component {
public:
    int OverrideHealth = 100;
    float OverrideHearing = 1.f;
    Velqo::Framework::Events::Signal<> onBotDeath;
    engine::Ref<kv_AIShooterHealth> healthComponent;
    bool deathEventDispatched = false;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ApplyHealthOverride();
};
