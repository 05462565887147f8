/*
 * Binds the click, back, start and tab sounds to names so they can be called by string, and sends
 * each clip through one audio source; the two reveal sounds have no such name and are called
 * directly.
 */
#include "frontend/menu/ButtonClickManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

ButtonClickManager* ButtonClickManager::Find() { return engine::FindObjectOfType<ButtonClickManager>(); }

void ButtonClickManager::Awake() {
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    RegisterMethod("ButtonClick", std::function<void()>([this] { ButtonClick(); }));
    RegisterMethod("PlayBackButtonClick", std::function<void()>([this] { PlayBackButtonClick(); }));
    RegisterMethod("PlayStartButtonClick", std::function<void()>([this] { PlayStartButtonClick(); }));
    RegisterMethod("PlayTabClick", std::function<void()>([this] { PlayTabClick(); }));
}

void ButtonClickManager::Play(const engine::AudioClip& clip) {
    // Without a source the call stays silent.
    engine::AudioSource* source = audioSource.get();
    if (!source) return;
    source->Stop();
    source->clip = clip;
    source->Play();
}
