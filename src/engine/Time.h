#pragma once
// The virtual clock. Engine::Step(realDt) advances it; nothing reads the wall clock.
namespace engine {

struct TimeState {
    double time = 0;              // scaled game time (the step's time inside a physics step)
    double frameTime = 0;         // scaled game time of the current frame
    float deltaTime = 0;
    float frameDeltaTime = 0;
    double unscaledTime = 0;
    float unscaledDeltaTime = 0;
    double realtimeSinceStartup = 0;
    double levelLoadTime = 0;
    long frameCount = 0;
    float timeScale = 1.f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    double fixedTime = 0;
    double fixedAccumulator = 0;
    bool inFixedTimeStep = false;
};

class Time {
public:
    static float time();
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float timeSinceLevelLoad();
    static long frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static float fixedTime();
    static bool inFixedTimeStep();
};

} // namespace engine
