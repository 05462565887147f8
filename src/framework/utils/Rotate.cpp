/*
 * Keeps its own copy of the Euler angles, read once at start, and writes all three back every
 * frame after advancing y.
 */
#include "framework/utils/Rotate.h"

#include "engine/Time.h"
#include "engine/Transform.h"

namespace Velqo::Utils {

namespace {
constexpr float kDegreesPerSecond = 100.f;
}

void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
    // Scaled by frame time: a frame of 0.02 s adds 2 degrees.
    angle.y += kDegreesPerSecond * engine::Time::deltaTime();
    transform()->SetEulerAngles(angle);
}

} // namespace Velqo::Utils
