#pragma once
// Fades in the audio source beside it: from 0 when enabled, after `Delay` seconds, along
// `FadeInCurve` over `FadeDutation` seconds, never above `TargetVolume`.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/media/Audio.h"

class kv_AudioFader : public engine::Component {
public:
    float TargetVolume = 1.f;
    float Delay = 0.f;
    bool FadeInOnStart = true;
    float FadeDutation = 1.f;
    // Keys (time, value) joined by straight lines; from (0, 0) to (1, 1) unless designed.
    std::vector<glm::vec2> FadeInCurve{{0.f, 0.f}, {1.f, 1.f}};

    void OnEnable() override;
    float EvaluateCurve(float t) const;

private:
    engine::Routine FadeIn(engine::Ref<engine::AudioSource> source);
};
