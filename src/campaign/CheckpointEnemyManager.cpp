/*
 * Listens for cleared camps while enabled and strikes them off a working copy of the designer's
 * list.
 */
#include "campaign/CheckpointEnemyManager.h"

#include <algorithm>

#include "campaign/CheckpointAreaTrigger.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"

void CheckpointEnemyManager::OnEnable() { kv_EventHandler::onCampCleared.Add({this, &CheckpointEnemyManager::OnCampCleared}); }

void CheckpointEnemyManager::OnDisable() {
    kv_EventHandler::onCampCleared.Remove({this, &CheckpointEnemyManager::OnCampCleared});
}

void CheckpointEnemyManager::Start() {
    // A copy, so the countdown leaves the designer's list intact.
    campsToBeCleared = checkpointCampIds;
    if (auto* trigger = GetComponent<CheckpointAreaTrigger>())
        checkpointId = trigger->checkPointId;
    else
        engine::Debug::LogError("A checkpoint's enemy manager without its CheckpointAreaTrigger on " + gameObject()->name);
}

void CheckpointEnemyManager::OnCampCleared(int campId) {
    auto it = std::find(campsToBeCleared.begin(), campsToBeCleared.end(), campId);
    if (it == campsToBeCleared.end()) return;
    // With camps 4 and 7, clearing 7 leaves {4}, and clearing 4 then raises the event. Repeats and
    // foreign ids return above, so an emptied list cannot raise it again.
    campsToBeCleared.erase(it);
    if (campsToBeCleared.empty()) kv_EventHandler::CheckPointClearedEvent(checkpointId);
}
