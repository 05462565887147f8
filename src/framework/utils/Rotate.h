#pragma once
// Spins its object about the vertical axis at 100 degrees per second.
#include <glm/vec3.hpp>

#include "engine/Component.h"

namespace Velqo::Utils {

class Rotate : public engine::Component {
public:
    glm::vec3 angle{0.f}; // Euler angles, taken from the object when it starts

    void Start() override;
    void Update() override;
};

} // namespace Velqo::Utils
