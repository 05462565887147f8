/*
 * Fires when a box collider of one of the listed collider objects enters the volume, and reports
 * when one leaves. Enabling it marks the volume as a trigger and subscribes to the local player's
 * spawn. Each spawn rebuilds the list that both contact handlers search.
 */
#include "campaign/AreaReachedTrigger.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"

void AreaReachedTrigger::OnEnable() {
    if (!triggerCollider) triggerCollider = GetComponent<engine::BoxCollider>();
    if (engine::BoxCollider* box = triggerCollider.get()) box->isTrigger = true;
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &AreaReachedTrigger::InitializeTrigger});
}

void AreaReachedTrigger::OnDisable() { kv_EventHandler::onLocalPlayerSpawn.Remove({this, &AreaReachedTrigger::InitializeTrigger}); }

void AreaReachedTrigger::InitializeTrigger() {
    // Emptied first, so objects of the previous spawn do not stay listed beside the new ones.
    checkCollisionWith.clear();
    for (ColliderObject* object : engine::FindObjectsOfType<ColliderObject>()) checkCollisionWith.emplace_back(object);
}

bool AreaReachedTrigger::BelongsTo(const ColliderObject* object, const engine::Collider* other) const {
    // Collected anew at each contact; other collider shapes under the object never match.
    const auto boxes = object->gameObject()->GetComponentsInChildren<engine::BoxCollider>();
    return std::find(boxes.begin(), boxes.end(), other) != boxes.end();
}

void AreaReachedTrigger::OnTriggerEnter(engine::Collider* other) {
    // Copied: a completion callback may initialise the trigger again.
    const auto objects = checkCollisionWith;
    for (const auto& object : objects) {
        if (!object || !BelongsTo(object.get(), other)) continue;
        ExecuteTrigger();
        if (destroyOnComplete) engine::Destroy(gameObject());
    }
}

void AreaReachedTrigger::OnTriggerExit(engine::Collider* other) {
    const auto objects = checkCollisionWith;
    for (const auto& object : objects)
        if (object && BelongsTo(object.get(), other)) {
            if (OnAreaLeft) OnAreaLeft();
            // One report per leaving collider, even if two listed objects contain it.
            return;
        }
}
