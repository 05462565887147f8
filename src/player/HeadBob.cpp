/*
 * Computes camera offsets: the head bob advances a wrapped phase with distance moved, while the
 * landing dip depends only on the time since its start.
 */
#include "player/HeadBob.h"

#include <cmath>
#include <numbers>

namespace {
// The kit's bob curve: 0, up to 1 at 0.5, 0 at 1, down to -1 at 1.5, 0 at 2.
float BobCurve(float t) { return std::sin(std::numbers::pi_v<float> * t); }

float Wrap(float cycle) { return std::fmod(cycle, 2.f); }
} // namespace

glm::vec2 CurveControlledBob::DoHeadBob(float speed, float interval, float dt) {
    if (interval <= 0.f) return glm::vec2(0.f);
    const float step = speed * dt / interval;
    cycleX_ = Wrap(cycleX_ + step);
    cycleY_ = Wrap(cycleY_ + step * VerticaltoHorizontalRatio);
    return {BobCurve(cycleX_) * HorizontalBobRange, BobCurve(cycleY_) * VerticalBobRange};
}

float LerpControlledBob::Offset(float now) const {
    const float t = now - start_;
    // Before any DoBobCycle, t is infinite and the result is 0. With BobDuration 0.2, t = 0.3
    // gives half of BobAmount.
    if (BobDuration <= 0.f || !(t >= 0.f) || t >= 2.f * BobDuration) return 0.f;
    const float rising = t <= BobDuration ? t : 2.f * BobDuration - t;
    return BobAmount * rising / BobDuration;
}
