/*
 * Logs each impulse with its start time and works out the shake on demand from its age, so nothing
 * needs advancing per frame.
 */
#include "engine/media/ImpulseSource.h"

#include <algorithm>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/media/MediaSystem.h"

namespace engine {
namespace {
float SmoothStep(float x) {
    x = std::clamp(x, 0.f, 1.f);
    return x * x * (3.f - 2.f * x);
}
} // namespace

// With attack 0.2, sustain 0.5 and decay 1, t = 1.2 leaves 0.5 of the decay and gives 1 - 0.5 =
// 0.5. The strict comparisons skip a phase of zero length before it can divide by zero.
float ImpulseEnvelope::Value(float t) const {
    if (t < 0.f) return 0.f;
    if (t < m_AttackTime) return SmoothStep(t / m_AttackTime);
    t -= m_AttackTime;
    if (t <= m_SustainTime) return 1.f;
    t -= m_SustainTime;
    if (t < m_DecayTime) return 1.f - SmoothStep(t / m_DecayTime);
    return 0.f;
}

void ImpulseSource::GenerateImpulseAt(const glm::vec3& position, const glm::vec3& velocity) {
    impulses_.push_back(Impulse{Time::time(), position, velocity, m_ImpulseDefinition});
}

glm::vec3 ImpulseSource::SignalAt(float time) const {
    glm::vec3 sum(0.f);
    for (auto it = impulses_.rbegin(); it != impulses_.rend(); ++it) {
        const float age = time - it->time;
        if (age < 0.f) continue;
        sum += it->velocity * it->definition.m_AmplitudeGain * it->definition.m_TimeEnvelope.Value(age);
    }
    return sum;
}

void ImpulseSource::OnEnable() { MediaSystem::Get().Add(this); }
void ImpulseSource::OnDisable() { MediaSystem::Get().Remove(this); }

} // namespace engine
