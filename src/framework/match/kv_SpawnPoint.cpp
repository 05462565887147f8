/*
 * Lists the point's transform with the game manager while enabled; without a manager, both calls
 * do nothing.
 */
#include "framework/match/kv_SpawnPoint.h"

#include "framework/match/kv_GameManager.h"

void kv_SpawnPoint::OnEnable() {
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->RegisterSpawnPoint(transform(), team);
}

void kv_SpawnPoint::OnDisable() {
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->UnregisterSpawnPoint(transform());
}
