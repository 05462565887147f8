#pragma once
// The boot scene's one component: silences the engine's log for the rest of the run and
// hands over to the scene after the boot scene in the build list.
#include "engine/Component.h"

class LoadApplicationScene : public engine::Component {
public:
    void Start() override;
};
