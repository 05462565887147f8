#pragma once
// The kill camera: made where the local character died, it watches the body for the
// settings asset's respawn time and then brings the player back through the game manager.
#include "engine/Component.h"
#include "engine/Routine.h"

class kv_KillCam : public engine::Component {
public:
    void Start() override;

private:
    engine::Routine RespawnAfterDelay();
};
