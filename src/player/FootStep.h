#pragma once
// The footstep hook on an animated body (the player's or an enemy's): the clips' step
// events land here. The player's sprinting steps shake the camera; footstep sounds come
// from the animation driver.
#include <memory>

#include "engine/Component.h"
#include "engine/media/Audio.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "player/kv_FootStepsLibrary.h"

class FootStep : public engine::Component {
public:
    engine::Ref<engine::AudioSource> StepSource;
    engine::RaycastHit footRay;
    std::shared_ptr<const kv_FootStepsLibrary> FootStepLibrary;
    engine::Ref<engine::CharacterController> cc;
    bool isbot = false;

    static constexpr const char* FootSteppedEvent = "OnFootStepped";
    static constexpr const char* PlayAudioEvent = "PlayFootStepAudio";

    FootStep();
    void Awake() override;

    void OnFootStepped();
};
