#pragma once
// A one-shot effect that a trigger runs: its clip, once, on the audio source of its object.
#include "engine/Component.h"
#include "engine/media/Audio.h"
#include "framework/triggers/TriggerActivatedComponentsBase.h"

class SFXTriggerActivatedComponent : public Velqo::Framework::TriggerActivatedComponentsBase {
public:
    engine::AudioClip sfxClip;
    engine::Ref<engine::AudioSource> source; // the audio source on its object, taken when it starts

    void Start() override;
    void ActivateOnTrigger() override;
};
