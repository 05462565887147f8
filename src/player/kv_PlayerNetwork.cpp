/*
 * Connects a character's health manager, animation driver and first-person controller. Awake finds
 * them, and while connected and in a room OnUpdate passes the controller and FPState to the
 * animations, for the own character only. The weapon-blocked flag travels by a remote call that
 * Awake registers by name. Whether the character is dead, and its team, are asked of the health
 * manager on demand.
 */
#include "player/kv_PlayerNetwork.h"

#include "engine/GameObject.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerAnimations.h"
#include "player/kv_PlayerHealthManager.h"

void kv_PlayerNetwork::Awake() {
    kv_UpdatableBehaviour::Awake();
    RegisterMethod(SetWeaponBlockedRpc, [this](const engine::MethodArgs& a) { RPCSetWBlocked(engine::MethodArg<bool>(a, 0)); });
    engine::GameObject* root = transform()->root()->gameObject();
    if (!PDM) PDM = root->GetComponentInChildren<kv_PlayerHealthManager>(true);
    if (!m_PlayerAnimation) m_PlayerAnimation = root->GetComponentInChildren<kv_PlayerAnimations>(true);
    // A controller at or above this object is preferred; the search from the root is only the
    // fallback.
    controller_ = gameObject()->GetComponentInParent<kv_FirstPersonController>();
    if (!controller_) controller_ = root->GetComponentInChildren<kv_FirstPersonController>(true);
}

void kv_PlayerNetwork::OnUpdate() {
    if (!platform::NetworkClient::IsConnected() || !platform::NetworkClient::InRoom()) return;
    // Remote characters would be fed from their received state; the single-player room has none.
    if (!isMine()) return;
    if (kv_PlayerAnimations* animations = m_PlayerAnimation.get())
        if (const kv_FirstPersonController* controller = controller_.get()) animations->Feed(*controller, FPState);
}

void kv_PlayerNetwork::SetWeaponBlocked(bool isBlocked) {
    isWeaponBlocked = isBlocked;
    if (platform::NetworkView* view = networkView()) view->RPC(SetWeaponBlockedRpc, platform::RpcTarget::Others, {isBlocked});
}

void kv_PlayerNetwork::RPCSetWBlocked(bool isBlocked) {
    isWeaponBlocked = isBlocked;
    if (kv_PlayerAnimations* animations = m_PlayerAnimation.get()) animations->OnWeaponBlock(isBlocked);
    currentGunID = -1;
}

bool kv_PlayerNetwork::isDead() const { return PDM && PDM->IsPlayerDead(); }

// The base's myTeam() answers only without a health manager; with one, its team counts even while
// that is still None.
Team kv_PlayerNetwork::PlayerTeam() const { return PDM ? PDM->thisPlayerTeam : myTeam(); }
