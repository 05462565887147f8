#pragma once
// The level's in-engine cut-scene marks: the place and facing at which the boss makes its
// entry.
#include "ai/BossEntryHooks.h"
#include "engine/Component.h"
#include "engine/Transform.h"

class RealtimeCutsceneHandler : public engine::Component, public IMajorEntryPoint {
public:
    engine::Ref<engine::Transform> MajorEntryTransform;

    engine::Transform* EntryTransform() const override { return MajorEntryTransform.get(); }
};
