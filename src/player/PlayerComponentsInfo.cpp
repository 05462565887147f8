/*
 * Fills a keyed cache with the character's components in Awake and answers typed lookups from it
 * afterwards. Each getter uses the key that Awake stored under and names the type it wants back,
 * so key, registered component and getter type have to change together. The getters do no
 * searching of their own and depend on Awake having run.
 */
#include "player/PlayerComponentsInfo.h"

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/FighterRoles.h"
#include "combat/RootMotionComponent.h"
#include "engine/GameObject.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"

using namespace Velqo::Framework::Combat;

// The switch has no default, which lets a compiler warn when a new enumerator lacks a case. A
// value outside the enum, such as one cast from 7, drops out of the switch and gives "Unknown".
std::string KeyName(PlayerComponents key) {
    switch (key) {
    case PlayerComponents::kv_FirstPersonController: return "kv_FirstPersonController";
    case PlayerComponents::kv_PlayerNetwork: return "kv_PlayerNetwork";
    case PlayerComponents::kv_HealthManager: return "kv_HealthManager";
    case PlayerComponents::CombatAnimEventSystem: return "CombatAnimEventSystem";
    case PlayerComponents::PlayerMeleeComboAnimation: return "PlayerMeleeComboAnimation";
    case PlayerComponents::AttackableObject: return "AttackableObject";
    case PlayerComponents::RootMotionComponent: return "RootMotionComponent";
    }
    return "Unknown";
}

void PlayerComponentsInfo::Awake() {
    RegisterCustomComponent(PlayerComponents::kv_FirstPersonController, GetComponent<kv_FirstPersonController>());
    RegisterCustomComponent(PlayerComponents::kv_PlayerNetwork, GetComponent<kv_PlayerNetwork>());
    // The key is kv_HealthManager but the class is kv_PlayerHealthManager; HealthManager() below
    // relies on the same pairing.
    RegisterCustomComponent(PlayerComponents::kv_HealthManager, GetComponent<kv_PlayerHealthManager>());
    RegisterCustomComponent(PlayerComponents::AttackableObject, GetComponent<AttackableObject>());
    // The root-motion mover sits with the animator it reads, which may be a child.
    RegisterCustomComponent(PlayerComponents::RootMotionComponent, gameObject()->GetComponentInChildren<RootMotionComponent>(true));
    RegisterCustomComponent(PlayerComponents::CombatAnimEventSystem, gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true));
    // The search goes by the IPlayerMeleeFighter interface, so this code needs no knowledge of the
    // concrete controller. The cache stores components, hence the dynamic_cast across to
    // engine::Component; it gives null when no fighter was found or when the fighter is not a
    // component.
    RegisterCustomComponent(PlayerComponents::PlayerMeleeComboAnimation,
                            dynamic_cast<engine::Component*>(gameObject()->GetComponentInChildren<IPlayerMeleeFighter>(true)));
}

kv_FirstPersonController* PlayerComponentsInfo::PlayerController() const {
    return GetCustomComponent<kv_FirstPersonController>(PlayerComponents::kv_FirstPersonController);
}
kv_PlayerNetwork* PlayerComponentsInfo::NetworkedPlayer() const {
    return GetCustomComponent<kv_PlayerNetwork>(PlayerComponents::kv_PlayerNetwork);
}
kv_PlayerHealthManager* PlayerComponentsInfo::HealthManager() const {
    return GetCustomComponent<kv_PlayerHealthManager>(PlayerComponents::kv_HealthManager);
}
CombatAnimEventSystem* PlayerComponentsInfo::CombatEventSystem() const {
    return GetCustomComponent<CombatAnimEventSystem>(PlayerComponents::CombatAnimEventSystem);
}
// Returns the base type, so a caller that wants the fighter interface has to cast back to it.
engine::Component* PlayerComponentsInfo::ExtendedPlayer() const {
    return GetCustomComponent<engine::Component>(PlayerComponents::PlayerMeleeComboAnimation);
}
AttackableObject* PlayerComponentsInfo::ao() const {
    return GetCustomComponent<AttackableObject>(PlayerComponents::AttackableObject);
}
RootMotionComponent* PlayerComponentsInfo::rootMotionComponent() const {
    return GetCustomComponent<RootMotionComponent>(PlayerComponents::RootMotionComponent);
}
