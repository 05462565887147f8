#pragma once
// The shooter kit's camera bobs, applied to the first-person camera root: the head bob of
// walking and running, and the dip of a landing (`m_JumpBob`).
#include <limits>

#include <glm/vec2.hpp>

// Sways the camera in a figure of eight while the character moves: one sideways swing per
// two strides, one up-and-down per stride (with the default ratio).
struct CurveControlledBob {
    float HorizontalBobRange = 0.1f;
    float VerticalBobRange = 0.1f;
    float VerticaltoHorizontalRatio = 2.f;

    // Advances the cycle by speed x dt / interval (interval: the stride, in the same units)
    // and returns the offset (sideways, up) there; none while the interval is not positive.
    glm::vec2 DoHeadBob(float speed, float interval, float dt);
    void Reset() { cycleX_ = cycleY_ = 0.f; }

private:
    float cycleX_ = 0.f, cycleY_ = 0.f; // positions on the bob curve, within [0, 2)
};

// The dip of a landing: the offset grows to BobAmount over BobDuration, then shrinks back.
struct LerpControlledBob {
    float BobDuration = 0.2f;
    float BobAmount = 0.1f;

    void DoBobCycle(float now) { start_ = now; }
    // How far the camera is lowered at game time `now`.
    float Offset(float now) const;

private:
    float start_ = -std::numeric_limits<float>::infinity();
};
