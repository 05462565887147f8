#pragma once
// The lit camp-fire of a cleared camp (made from the camp's template): its sphere trigger
// reports the local player coming within reach and going away.
#include "engine/Component.h"
#include "engine/physics/Collider.h"

class CampController;

class Camp : public engine::Component {
public:
    engine::Ref<CampController> campController; // the controller that lit it

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
