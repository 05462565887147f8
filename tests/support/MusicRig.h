#pragma once
// The music manager as the boot scene carries it (music on channel 0, the heartbeat on
// channel 1, a voice-over source), for the tests of the pieces that play through it.
// Header-only: only test binaries that link the framework include it.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/media/Audio.h"
#include "framework/audio/AudioManager.h"

namespace testsupport {

struct MusicRig {
    AudioManager* manager = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* heart = nullptr;
    engine::AudioSource* voice = nullptr;
};

inline engine::AudioSource* MusicRigSource(engine::GameObject* parent, const char* name) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
    go->transform()->SetParent(parent->transform());
    auto* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    return source;
}

inline MusicRig MakeMusicRig() {
    MusicRig rig;
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("AudioManager");
    rig.music = MusicRigSource(go, "Music");
    rig.heart = MusicRigSource(go, "Heartbeat");
    rig.heart->clip = {"heartbeat", 0.8f};
    rig.heart->loop = true;
    rig.voice = MusicRigSource(go, "VoiceOver");
    rig.manager = go->AddComponent<AudioManager>();
    rig.manager->Engaged = {"engaged", 40.f};
    rig.manager->Engaged2ndPart = {"engaged_2nd_part", 60.f};
    rig.manager->Exploring = {"exploring", 90.f};
    rig.manager->FinalCombatMusic = {"boss_intro", 6.f};
    rig.manager->FinalCombatMusicLoop = {"boss_loop", 30.f};
    rig.manager->audioChannels = {engine::Ref<engine::AudioSource>(rig.music), engine::Ref<engine::AudioSource>(rig.heart)};
    rig.manager->VoiceOverAudioSource = engine::Ref<engine::AudioSource>(rig.voice);
    return rig;
}

} // namespace testsupport
