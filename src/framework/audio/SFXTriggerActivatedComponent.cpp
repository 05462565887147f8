/*
 * Plays a clip when a trigger activates it; on an object without an audio source, activation does
 * nothing.
 */
#include "framework/audio/SFXTriggerActivatedComponent.h"

#include "engine/GameObject.h"

void SFXTriggerActivatedComponent::Start() { source = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>()); }

void SFXTriggerActivatedComponent::ActivateOnTrigger() {
    if (engine::AudioSource* s = source.get()) s->PlayOneShot(sfxClip, 1.f);
}
