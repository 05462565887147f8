#pragma once
// The player character's main components by key, registered once when the character is
// created, so the rest of the character asks the cache instead of searching.
#include <string>

#include "engine/Component.h"
#include "framework/utils/IComponentsCache.h"

namespace Velqo::Framework::Combat {
class AttackableObject;
class CombatAnimEventSystem;
class RootMotionComponent;
} // namespace Velqo::Framework::Combat
class kv_FirstPersonController;
class kv_PlayerHealthManager;
class kv_PlayerNetwork;

enum class PlayerComponents {
    kv_FirstPersonController = 0,
    kv_PlayerNetwork = 1,
    kv_HealthManager = 2,
    CombatAnimEventSystem = 3,
    PlayerMeleeComboAnimation = 4,
    AttackableObject = 5,
    RootMotionComponent = 6,
};
std::string KeyName(PlayerComponents key);

class PlayerComponentsInfo : public Velqo::Framework::IComponentsCache {
public:
    void Awake() override;

    kv_FirstPersonController* PlayerController() const;
    kv_PlayerNetwork* NetworkedPlayer() const;
    kv_PlayerHealthManager* HealthManager() const;
    Velqo::Framework::Combat::CombatAnimEventSystem* CombatEventSystem() const;
    // The melee controller (it answers the combat framework as IPlayerMeleeFighter).
    engine::Component* ExtendedPlayer() const;
    Velqo::Framework::Combat::AttackableObject* ao() const;
    Velqo::Framework::Combat::RootMotionComponent* rootMotionComponent() const;
};
