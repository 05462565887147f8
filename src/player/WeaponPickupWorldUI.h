#pragma once
// The floating name label of a weapon pick-up: it keeps its height above the pick-up and
// turns its back to the camera.
#include "engine/Component.h"
#include "engine/ui/Graphic.h"

class WeaponPickupWorldUI : public engine::Component {
public:
    engine::Ref<engine::Text> weaponNameText;
    float _yOffset = 0.f;

    void Start() override;
    void LateUpdate() override;
};
