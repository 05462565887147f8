#pragma once
// Marks the stones and logs round a camp-fire as resting spots, so the designer lists them
// once here instead of marking each.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

class CampfireRestingStoneHandler : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> RestingStones;

    void OnEnable() override;
};
