#include "campaign/CampSiteActivator.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/match/kv_GameManager.h"

void CampSiteActivator::Start() {
    // Headless there is no renderer to switch off; the volume only has to be a trigger.
    for (engine::Collider* collider : gameObject()->GetComponents<engine::Collider>()) collider->isTrigger = true;
}

void CampSiteActivator::OnTriggerEnter(engine::Collider* other) {
    if (IsLocalPlayerCollider(other)) PlayerEntersCampSite.Invoke(campId);
}

void CampSiteActivator::OnTriggerExit(engine::Collider* other) {
    if (IsLocalPlayerCollider(other)) PlayerExitsCampSite.Invoke(campId);
}
