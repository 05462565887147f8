/*
 * Awake looks each component up once and files it under its enum key, and the getters read it back
 * by that key. A getter must therefore use the same key and type as the registration, and it has
 * nothing to return until Awake has run.
 */
#include "ai/BotComponentsInfo.h"

#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_FighterBrainBT.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "engine/GameObject.h"

using namespace Velqo::Framework::Combat;

std::string KeyName(BotComponents key) {
    switch (key) {
    case BotComponents::kv_AIShooterAgent: return "kv_AIShooterAgent";
    case BotComponents::kv_FighterBrainBT: return "kv_FighterBrainBT";
    case BotComponents::CombatAnimEventSystem: return "CombatAnimEventSystem";
    case BotComponents::AttackableObject: return "AttackableObject";
    }
    // Reached only by a value outside the enum, such as one cast from an integer. With no default
    // case, compilers can warn when a new key is added without a name.
    return "Unknown";
}

void BotComponentsInfo::Awake() {
    RegisterCustomComponent(BotComponents::kv_AIShooterAgent, GetComponent<kv_AIShooterAgent>());
    RegisterCustomComponent(BotComponents::kv_FighterBrainBT, GetComponent<kv_FighterBrainBT>());
    // The event hub sits on the animator's object below the root.
    RegisterCustomComponent(BotComponents::CombatAnimEventSystem,
                            gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true));
    RegisterCustomComponent(BotComponents::AttackableObject, GetComponent<AttackableObject>());
}

kv_AIShooterAgent* BotComponentsInfo::Agent() const {
    return GetCustomComponent<kv_AIShooterAgent>(BotComponents::kv_AIShooterAgent);
}

kv_FighterBrainBT* BotComponentsInfo::Brain() const {
    return GetCustomComponent<kv_FighterBrainBT>(BotComponents::kv_FighterBrainBT);
}

CombatAnimEventSystem* BotComponentsInfo::CombatEventSystem() const {
    return GetCustomComponent<CombatAnimEventSystem>(BotComponents::CombatAnimEventSystem);
}

AttackableObject* BotComponentsInfo::ao() const { return GetCustomComponent<AttackableObject>(BotComponents::AttackableObject); }
