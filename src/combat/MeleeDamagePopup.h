#pragma once
// A floating damage number (made by the enemy's health): scattered a little when it
// starts, destroyed after `destroyTimer` seconds.
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace Velqo::Framework::Combat {

class MeleeDamagePopup : public engine::Component {
public:
    float destroyTimer = 0.f;
    glm::vec3 offset{0.f, 5.f, 0.f};    // y: the highest rise (from 0.7)
    glm::vec3 RandomPos{0.5f, 0.f, 0.f}; // x: the widest sideways drift

    void Start() override;
};

} // namespace Velqo::Framework::Combat
