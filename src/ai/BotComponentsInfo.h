#pragma once
// The enemy's main components by key, registered once when the enemy is created, so its
// small parts (the attack highlighter among them) ask the cache instead of searching.
#include <string>

#include "framework/utils/IComponentsCache.h"

namespace Velqo::Framework::Combat {
class AttackableObject;
class CombatAnimEventSystem;
} // namespace Velqo::Framework::Combat
class kv_AIShooterAgent;
class kv_FighterBrainBT;

enum class BotComponents {
    kv_AIShooterAgent = 0,
    kv_FighterBrainBT = 1,
    CombatAnimEventSystem = 2,
    AttackableObject = 3,
};
std::string KeyName(BotComponents key);

class BotComponentsInfo : public Velqo::Framework::IComponentsCache {
public:
    void Awake() override;

    kv_AIShooterAgent* Agent() const;
    kv_FighterBrainBT* Brain() const;
    Velqo::Framework::Combat::CombatAnimEventSystem* CombatEventSystem() const;
    Velqo::Framework::Combat::AttackableObject* ao() const;
};
