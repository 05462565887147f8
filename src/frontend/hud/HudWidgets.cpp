/*
 * Drives three independent HUD components. One listens to the effect-change event while enabled
 * and copies its switches into a post-processing profile; one applies team colour and name when it
 * is enabled; the last moves a slider and tints its fill from a gradient.
 */
#include "frontend/hud/HudWidgets.h"

#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "frontend/hud/HudText.h"

void kv_PostProcessEffects::OnEnable() { kv_EventHandler::OnEffectChange.Add({this, &kv_PostProcessEffects::OnPostEffect}); }

void kv_PostProcessEffects::OnDisable() {
    // The object and method pair must match the one added in OnEnable, or the event would keep
    // calling a disabled component.
    kv_EventHandler::OnEffectChange.Remove({this, &kv_PostProcessEffects::OnPostEffect});
}

void kv_PostProcessEffects::OnPostEffect(bool chrab, bool /*anti*/, bool bloom, bool ssao, bool motionBlur) {
    engine::PostProcessProfile* profile = processProfile.get();
    if (!profile) return;
    const std::pair<const char*, bool> switches[] = {
        {ChromaticAberration, chrab}, {Bloom, bloom}, {AmbientOcclusion, ssao}, {MotionBlur, motionBlur}};
    for (const auto& [name, on] : switches)
        if (engine::PostProcessEffect* effect = profile->TryGetSettings(name)) effect->enabled = on;
}

void kv_GraphicTeamColor::OnEnable() {
    if (!graphic) graphic = engine::Ref<engine::Graphic>(GetComponent<engine::Graphic>());
    if (applyColor)
        if (engine::Graphic* g = graphic.get()) g->color = kv_Extensions::GetTeamColor(team, 1.f);
    if (applyTeamName)
        if (auto* label = GetComponent<engine::Text>()) {
            // The name goes to a text on this same object, which may differ from the graphic being
            // coloured.
            const std::string name = kv_Extensions::GetTeamName(team);
            label->text = toUpper ? hudtext::UpperCase(name) : name;
        }
}

void GenericProgressBar::SetMaxProgressValue(float value) {
    if (engine::Slider* bar = slider.get()) {
        // The maximum is raised before the value so that the value fits the new range; the bar
        // then starts full, at the gradient's end.
        bar->maxValue = value;
        bar->SetValueWithoutNotify(value);
    }
    if (engine::Image* picture = fill.get()) picture->color = gradient.Evaluate(1.f);
}

void GenericProgressBar::SetProgressValue(float value) {
    engine::Slider* bar = slider.get();
    if (!bar) return;
    bar->SetValueWithoutNotify(value);
    // The fraction is read back from the slider: with a range of 0 to 200, a value of 50 samples
    // the gradient at 0.25.
    if (engine::Image* picture = fill.get()) picture->color = gradient.Evaluate(bar->normalizedValue());
}
