/*
 * Runs one routine from Start that waits, asks the game manager for a respawn and then destroys
 * the camera's object, whether or not the respawn worked.
 */
#include "player/kv_KillCam.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "player/PlayerHooks.h"

void kv_KillCam::Start() { StartRoutine(RespawnAfterDelay()); }

engine::Routine kv_KillCam::RespawnAfterDelay() {
    const kv_GameData* data = kv_GameData::Instance();
    co_await engine::WaitForSeconds{data ? data->PlayerRespawnTime : 5.f};
    kv_GameManager* gm = kv_GameManager::Instance();
    if (!gm) {
        engine::Debug::LogError("The kill camera found no game manager to respawn the player");
    } else if (gm->SpawnPlayer(gm->LocalPlayerTeam)) {
        // The kill camera display is closed only once SpawnPlayer reports success.
        if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->OnKillCam(false, "", 0);
    }
    engine::Destroy(gameObject());
}
