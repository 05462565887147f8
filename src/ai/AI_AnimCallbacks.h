#pragma once
// Receivers of the enemy's melee clip events: each switches one limb's hit volume on or
// off. The clip events call these by name, so the names are the interface.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class AI_AnimCallbacks : public engine::Component {
public:
    engine::Ref<engine::GameObject> LeftFist, RightFist, LeftLeg, RightLeg;
    std::function<void()> OnAIWeaponScanOn;
    std::function<void()> OnAIWeaponScanOff;

    AI_AnimCallbacks();

    void AIMeleeLeftFistStartScan() { StartScan(LeftFist.get()); }
    void AIMeleeLeftFistStopScan() { StopScan(LeftFist.get()); }
    void AIMeleeRightFistStartScan() { StartScan(RightFist.get()); }
    void AIMeleeRightFistStopScan() { StopScan(RightFist.get()); }
    void AIMeleeLeftLegStartScan() { StartScan(LeftLeg.get()); }
    void AIMeleeLeftLegStopScan() { StopScan(LeftLeg.get()); }
    void AIMeleeRightLegStartScan() { StartScan(RightLeg.get()); }
    void AIMeleeRightLegStopScan() { StopScan(RightLeg.get()); }
    void AIStartWeaponScan() {
        if (OnAIWeaponScanOn) OnAIWeaponScanOn();
    }
    void AIStopWeaponScan() {
        if (OnAIWeaponScanOff) OnAIWeaponScanOff();
    }

private:
    static void StartScan(engine::GameObject* limb);
    static void StopScan(engine::GameObject* limb);
};
