/*
 * Turns the local player's entry into a trigger into a music change or a voice-over through
 * AudioManager. For voice-overs ignoreTrigger is the latch: leaving sets it and the next local
 * player spawn clears it.
 */
#include "framework/audio/SoundTriggerController.h"

#include "framework/audio/AudioManager.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"

void SoundTriggerController::Awake() {
    if (IsVoiceOverTrigger) CanLoop = false;
}

void SoundTriggerController::OnEnable() {
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &SoundTriggerController::OnLocalPlayerSpawn});
}

void SoundTriggerController::OnDisable() {
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &SoundTriggerController::OnLocalPlayerSpawn});
}

void SoundTriggerController::OnLocalPlayerSpawn() {
    if (IsVoiceOverTrigger) ignoreTrigger = false;
}

void SoundTriggerController::OnTriggerEnter(engine::Collider* other) {
    if (!musicClip || !IsLocalPlayerCollider(other)) return;
    AudioManager* music = AudioManager::Instance();
    if (!music) return;
    const engine::AudioSource* channel = music->audioSource();
    // Without this test, entering again while the clip is on the music channel would fade it down
    // and start it over.
    const bool alreadyHeld = channel && channel->clip == musicClip;
    if (IsVoiceOverTrigger) {
        if (!ignoreTrigger && !alreadyHeld) music->PlayerVoiceOver(musicClip, Volume, CanLoop);
    } else if (!alreadyHeld) {
        music->ChangeMusic(musicClip, Volume, CanLoop);
    }
}

void SoundTriggerController::OnTriggerExit(engine::Collider* other) {
    // Leaving closes the voice-over until the next spawn, so walking back in does not repeat it.
    if (IsVoiceOverTrigger && IsLocalPlayerCollider(other)) ignoreTrigger = true;
}
