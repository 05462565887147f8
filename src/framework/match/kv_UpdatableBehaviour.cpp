/*
 * Ties registration with the dispatcher to the behaviour's lifetime; overrides of these four
 * methods must call the base version to keep it so.
 */
#include "framework/match/kv_UpdatableBehaviour.h"

#include "framework/match/kv_UpdateManager.h"

void kv_UpdatableBehaviour::Awake() { Register(); }
void kv_UpdatableBehaviour::OnEnable() { Register(); }
void kv_UpdatableBehaviour::OnDisable() { Unregister(); }
void kv_UpdatableBehaviour::OnDestroy() { Unregister(); }

void kv_UpdatableBehaviour::Register() {
    // Awake and OnEnable both come here; the flag keeps the behaviour from being listed twice.
    if (isRegister) return;
    kv_UpdateManager::AddItem(this);
    // Set even without a dispatcher: the behaviour stays unlisted until re-enabled.
    isRegister = true;
}

void kv_UpdatableBehaviour::Unregister() {
    if (!isRegister) return;
    kv_UpdateManager::RemoveSpecificItem(this);
    isRegister = false;
}
