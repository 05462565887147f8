/*
 * Passes the local player's entry into and exit from the fire's trigger to CampController's static
 * lists, naming the controller that lit the fire; other colliders are ignored.
 */
#include "campaign/Camp.h"

#include "campaign/CampController.h"
#include "campaign/CampSiteActivator.h"
#include "engine/Debug.h"

void Camp::OnTriggerEnter(engine::Collider* other) {
    if (!IsLocalPlayerCollider(other)) return;
    engine::Debug::Log("> Found the Player within the range of camp-fire.");
    CampController::PlayerEntersTheCamp.Invoke(campController.get());
}

void Camp::OnTriggerExit(engine::Collider* other) {
    if (!IsLocalPlayerCollider(other)) return;
    engine::Debug::Log("> Lost the Player from the range of camp-fire.");
    CampController::PlayerExitsTheCamp.Invoke(campController.get());
}
