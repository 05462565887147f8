#include "player/kv_PlayerNetwork.h"

#include "engine/GameObject.h"
#include "platform/network/NetworkView.h"
#include "player/kv_PlayerHealthManager.h"

void kv_PlayerNetwork::Awake() {
    kv_UpdatableBehaviour::Awake();
    RegisterMethod(SetWeaponBlockedRpc, [this](const engine::MethodArgs& a) { RPCSetWBlocked(engine::MethodArg<bool>(a, 0)); });
    if (!PDM && transform()->root()) PDM = transform()->root()->gameObject()->GetComponentInChildren<kv_PlayerHealthManager>(true);
}

void kv_PlayerNetwork::SetWeaponBlocked(bool isBlocked) {
    isWeaponBlocked = isBlocked;
    if (platform::NetworkView* view = networkView()) view->RPC(SetWeaponBlockedRpc, platform::RpcTarget::Others, {isBlocked});
}

void kv_PlayerNetwork::RPCSetWBlocked(bool isBlocked) {
    isWeaponBlocked = isBlocked;
    currentGunID = -1;
}

bool kv_PlayerNetwork::isDead() const { return PDM && PDM->IsPlayerDead(); }
