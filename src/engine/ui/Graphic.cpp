/*
 * Registers graphics with the pointer router while they are enabled and runs their cross-fades.
 * Each fade request goes through StartFade, which records the present tint as the start;
 * AdvanceFade then moves the tint with each frame's time until the duration is used up. The fade
 * leaves the color field alone, as drawnColor multiplies the tint in on reading.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return CanvasOf(gameObject()); }

void Graphic::OnEnable() { EventSystem::current().Register(this); }
void Graphic::OnDisable() { EventSystem::current().Unregister(this); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useAlpha && !useRGB) return;
    StartFade(target, duration, ignoreTimeScale, useAlpha, useRGB);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    StartFade(Color{tint_.r, tint_.g, tint_.b, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::StartFade(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    // Starting from the present tint lets a new fade replace a running one without a jump.
    fade_ = Fade{tint_, target, duration, 0.f, ignoreTimeScale, useAlpha, useRGB, true};
    if (duration <= 0.f) AdvanceFade(0.f, 0.f);
}

void Graphic::AdvanceFade(float scaledDt, float unscaledDt) {
    if (!fade_.running) return;
    fade_.elapsed += fade_.ignoreTimeScale ? unscaledDt : scaledDt;
    // Half a second into a two-second fade t is 0.25, so an alpha going from 1 to 0 stands at
    // 0.75.
    const float t = fade_.duration <= 0.f ? 1.f : std::clamp(fade_.elapsed / fade_.duration, 0.f, 1.f);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    if (fade_.useRGB) {
        tint_.r = lerp(fade_.from.r, fade_.to.r);
        tint_.g = lerp(fade_.from.g, fade_.to.g);
        tint_.b = lerp(fade_.from.b, fade_.to.b);
    }
    if (fade_.useAlpha) tint_.a = lerp(fade_.from.a, fade_.to.a);
    if (t >= 1.f) fade_.running = false;
}

Color Graphic::drawnColor() const {
    return Color{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * GroupAlpha(gameObject())};
}

} // namespace engine
