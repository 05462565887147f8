#pragma once
// Small pieces of the in-level screen: the post-processing switches, team colouring of a
// widget and a gradient progress bar.
#include <memory>

#include "engine/Component.h"
#include "engine/media/PostProcessing.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "framework/match/MatchTypes.h"
#include "framework/settings/SettingsRecords.h"

// Turns the profile's effects on and off as the kit hub's effect-change event says.
class kv_PostProcessEffects : public engine::Component {
public:
    std::shared_ptr<engine::PostProcessProfile> processProfile;

    // Effect names in the profile.
    static constexpr const char* ChromaticAberration = "ChromaticAberration";
    static constexpr const char* Bloom = "Bloom";
    static constexpr const char* AmbientOcclusion = "AmbientOcclusion";
    static constexpr const char* MotionBlur = "MotionBlur";

    void OnEnable() override;
    void OnDisable() override;
    // Anti-aliasing is not a profile effect: `anti` is not applied here.
    void OnPostEffect(bool chrab, bool anti, bool bloom, bool ssao, bool motionBlur);
};

// Colours a graphic with its team's colour and can write the team's name into a text.
class kv_GraphicTeamColor : public engine::Component {
public:
    Team team = Team::All;
    bool applyColor = true;
    bool applyTeamName = false;
    bool toUpper = true;
    engine::Ref<engine::Graphic> graphic;

    void OnEnable() override;
};

// A slider whose fill takes the gradient's colour at the bar's fraction.
class GenericProgressBar : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;
    ::ColorGradient gradient;
    engine::Ref<engine::Image> fill;

    void SetMaxProgressValue(float value);
    void SetProgressValue(float value);
};
