/*
 * Publishes ten methods by name when the component is built and does the limb switching in two
 * helpers. The weapon scan pair instead forwards to callbacks, which are skipped while unset.
 */
#include "ai/AI_AnimCallbacks.h"

#include "engine/GameObject.h"

// The lambdas hold a bare `this`, so the entries must not be called after the component is gone.
AI_AnimCallbacks::AI_AnimCallbacks() {
    RegisterMethod("AIMeleeLeftFistStartScan", [this] { AIMeleeLeftFistStartScan(); });
    RegisterMethod("AIMeleeLeftFistStopScan", [this] { AIMeleeLeftFistStopScan(); });
    RegisterMethod("AIMeleeRightFistStartScan", [this] { AIMeleeRightFistStartScan(); });
    RegisterMethod("AIMeleeRightFistStopScan", [this] { AIMeleeRightFistStopScan(); });
    RegisterMethod("AIMeleeLeftLegStartScan", [this] { AIMeleeLeftLegStartScan(); });
    RegisterMethod("AIMeleeLeftLegStopScan", [this] { AIMeleeLeftLegStopScan(); });
    RegisterMethod("AIMeleeRightLegStartScan", [this] { AIMeleeRightLegStartScan(); });
    RegisterMethod("AIMeleeRightLegStopScan", [this] { AIMeleeRightLegStopScan(); });
    RegisterMethod("AIStartWeaponScan", [this] { AIStartWeaponScan(); });
    RegisterMethod("AIStopWeaponScan", [this] { AIStopWeaponScan(); });
}

void AI_AnimCallbacks::StartScan(engine::GameObject* limb) {
    if (limb) limb->SetActive(true);
}

// The limb may already be off, since AI_Melee switches it off after a hit, before the clip's stop
// event arrives.
void AI_AnimCallbacks::StopScan(engine::GameObject* limb) {
    if (limb && limb->activeSelf()) limb->SetActive(false);
}
