#pragma once
// One animation step of a stance as the designer wrote it, and the run-time copy the
// animation controller times. Designer records are read-only in use; the controller
// copies each step into its own record.
#include <string>
#include <vector>

#include "combat/AttackForce.h"
#include "combat/AttackName.h"
#include "engine/animation/AnimationClip.h"
#include "engine/media/Audio.h"

namespace Velqo::Framework::Combat {

struct AnimationData {
    virtual ~AnimationData() = default;

    engine::ClipPtr animationClip;
    bool applyRootMotion = false;
    float normalizedStartTime = 0.f; // 0..1; the first step of a stance always starts at 0
    // Above 0: the normalised time of the step's end point, where a combo stance decides
    // whether to continue and a queue stance moves on. 0 or less: the step plays its full duration.
    float normalizedEndTime = 0.f;
    float speed = 1.f;
    float endDelayInSecs = 0.f; // the step lasts this much longer than its clip
    std::string animState;

    // run-time (the controller's copy)
    float length = 1.f; // the clip's length in seconds
    float totalDurationInSecs = 0.f;
    float secondsPlayed = 0.f; // scaled by speed
    float normalizedTime = 0.f;
    float currentNormalizedTime = 0.f;
    std::string defaulClipName;
    bool continueComboStreak = false; // the combo was allowed to go on at this step's end point

    engine::AudioClip audioClip; // played once when the step starts
};

// A step of an attack stance.
struct AttackAnimationData : AnimationData {
    AttackName opponentReaction = AttackName::React1;
    engine::AudioClip impact1, impact2, impact3; // played when the step lands a hit
    AttackForce attackForce;
};

// One of an attack's alternative step sequences.
struct AttackSet {
    std::vector<AttackAnimationData> animations;
    const std::vector<AttackAnimationData>& Animations() const { return animations; }
};

} // namespace Velqo::Framework::Combat
