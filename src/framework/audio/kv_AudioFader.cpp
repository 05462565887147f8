/*
 * Silences the source as soon as it is enabled, then lets a routine wait, start playback and drive
 * the volume from the curve. The curve's time is the fraction of the fade elapsed, from 0 to 1,
 * not seconds.
 */
#include "framework/audio/kv_AudioFader.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/GameObject.h"
#include "engine/Time.h"

void kv_AudioFader::OnEnable() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!FadeInOnStart || !source) return;
    source->volume = 0.f;
    StartRoutine(FadeIn(engine::Ref<engine::AudioSource>(source)));
}

engine::Routine kv_AudioFader::FadeIn(engine::Ref<engine::AudioSource> source) {
    if (Delay > 0.f) co_await engine::WaitForSeconds{Delay};
    if (!source) co_return;
    source->Play();
    for (float t = 0.f; t < 1.f;) {
        co_await engine::NextFrame{};
        if (!source) co_return;
        // A duration of zero or less jumps to the curve's end on the first frame after Play.
        t += FadeDutation > 0.f ? engine::Time::deltaTime() / FadeDutation : 1.f;
        // TargetVolume is a cap, not a scale: with 0.5, a 2-second fade and the default curve, the
        // volume reaches 0.5 after 1 second and stays there.
        source->volume = std::clamp(EvaluateCurve(std::min(t, 1.f)), 0.f, TargetVolume);
    }
}

// Expects keys sorted by time. Outside their range the nearest end value holds; with no keys the
// result is t itself.
float kv_AudioFader::EvaluateCurve(float t) const {
    if (FadeInCurve.empty()) return t;
    if (t <= FadeInCurve.front().x) return FadeInCurve.front().y;
    for (size_t i = 1; i < FadeInCurve.size(); ++i) {
        const glm::vec2 a = FadeInCurve[i - 1], b = FadeInCurve[i];
        if (t <= b.x) return b.x > a.x ? glm::mix(a.y, b.y, (t - a.x) / (b.x - a.x)) : b.y;
    }
    return FadeInCurve.back().y;
}
