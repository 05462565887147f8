/*
 * Static accessors over the single TimeState held by the Engine: each call fetches the state anew,
 * and the two setters clamp what they store.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {
namespace {
TimeState& T() { return Engine::Get().time(); }
} // namespace

float Time::time() { return static_cast<float>(T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::deltaTime() { return T().deltaTime; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
// Measured from frameTime rather than time, so the answer stays the same inside a physics step.
float Time::timeSinceLevelLoad() { return static_cast<float>(T().frameTime - T().levelLoadTime); }
long Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0.f ? 0.f : scale; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Keeps the step above zero; a NaN fails the comparison and also becomes 0.0001.
void Time::SetFixedDeltaTime(float dt) { T().fixedDeltaTime = dt > 0.0001f ? dt : 0.0001f; }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
bool Time::inFixedTimeStep() { return T().inFixedTimeStep; }

} // namespace engine
