#pragma once
// Initialises every trigger of the loaded scenes at the first local player spawn, when
// the player's colliders first exist.
#include "engine/Component.h"

class NavigationSystem : public engine::Component {
public:
    bool isInitialized = false;

    void OnEnable() override;
    void OnDisable() override;

    void OnLocalPlayerSpawn();
};
