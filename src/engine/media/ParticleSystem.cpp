/*
 * Simulates particles as a list of ages. Play, Stop, Clear and Emit are logged and act at once,
 * while Advance ages, removes and emits, and ends playback once emission is over and the list is
 * empty.
 */
#include "engine/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/media/MediaSystem.h"

namespace engine {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F fn) {
    fn(*this);
    if (!withChildren || !gameObject()) return;
    // Skipping this system keeps it from being handled twice if the search returns it too.
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>())
        if (ps != this) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        ps.calls_.push_back(Call{CallKind::Play, 0, Time::time()});
        // A system still emitting keeps its clock; one that is only letting its last particles die
        // starts a new cycle.
        if (!ps.playing_ || !ps.emitting_) {
            ps.time_ = 0.f;
            ps.emitDebt_ = 0.f;
        }
        ps.playing_ = ps.emitting_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& ps) {
        ps.calls_.push_back(Call{CallKind::Stop, 0, Time::time()});
        ps.playing_ = ps.emitting_ = false;
        ps.time_ = 0.f;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.ages_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        ps.calls_.push_back(Call{CallKind::Clear, 0, Time::time()});
        ps.ages_.clear();
    });
}

void ParticleSystem::Emit(int count) {
    calls_.push_back(Call{CallKind::Emit, count, Time::time()});
    Spawn(count);
}

void ParticleSystem::Spawn(int count) {
    const int room = std::max(0, maxParticles - particleCount());
    // The excess is dropped: with 990 of 1000 alive, asking for 50 adds 10. A negative count adds
    // none.
    ages_.insert(ages_.end(), static_cast<size_t>(std::clamp(count, 0, room)), 0.f);
}

void ParticleSystem::OnEnable() {
    MediaSystem::Get().Add(this);
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    playing_ = emitting_ = false;
    ages_.clear();
    MediaSystem::Get().Remove(this);
}

void ParticleSystem::Advance(float dt) {
    // Ageing comes before spawning, so new particles start at age 0.
    for (float& a : ages_) a += dt;
    std::erase_if(ages_, [this](float age) { return age >= startLifetime; });
    if (emitting_) {
        float emitTime = dt;
        time_ += dt;
        if (time_ >= duration) {
            if (loop && duration > 0.f) {
                time_ = std::fmod(time_, duration);
            } else {
                // With duration 5, time_ 4.9 and dt 0.3, time_ reaches 5.2 and emitTime shrinks to
                // 0.1.
                emitTime -= time_ - duration; // emits only up to the end of its duration
                time_ = duration;
                emitting_ = false;
            }
        }
        // Fractions carry over: a rate of 10 at dt 0.016 owes 0.16 a frame, so the first particle
        // comes on the seventh.
        emitDebt_ += std::max(emitTime, 0.f) * rateOverTime;
        const int whole = static_cast<int>(std::floor(emitDebt_));
        emitDebt_ -= static_cast<float>(whole);
        Spawn(whole);
    }
    if (playing_ && !emitting_ && ages_.empty()) playing_ = false;
}

} // namespace engine
