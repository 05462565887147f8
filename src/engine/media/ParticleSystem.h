#pragma once
// A particle stand-in that counts particles rather than drawing them: while playing it
// emits rateOverTime per second of game time for `duration` seconds (again and again when
// looping); each particle lives startLifetime seconds. Calls are recorded for tests.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public Component {
public:
    float duration = 5.f;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5.f;
    float rateOverTime = 10.f;
    int maxParticles = 1000;

    // The calls with children also reach the particle systems below this object.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Adds particles at once, playing or not.
    void Emit(int count);

    // A system that does not loop keeps playing until its last particle has died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_ && ages_.empty(); }
    int particleCount() const { return static_cast<int>(ages_.size()); }
    float time() const { return time_; }

    enum class CallKind { Play, Stop, Clear, Emit };
    struct Call {
        CallKind kind;
        int count = 0; // particles asked for by Emit
        float time = 0.f; // game time of the call
    };
    const std::vector<Call>& calls() const { return calls_; }

    void OnEnable() override;
    void OnDisable() override;

    // Moves the simulation on by `dt` seconds of game time (the media system).
    void Advance(float dt);

private:
    template <class F>
    void ForTree(bool withChildren, F fn);
    void Spawn(int count);
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.f;
    float emitDebt_ = 0.f; // fractional particles owed to the emission rate
    std::vector<float> ages_;
    std::vector<Call> calls_;
};

} // namespace engine
