#pragma once
// The front end's UI sound player: one source on its own object plays the click, start,
// back, tab and reveal clips; each play stops the one before, so a new sound cuts the last.
#include "engine/Component.h"
#include "engine/media/Audio.h"

class ButtonClickManager : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;
    engine::AudioClip BtnClick;
    engine::AudioClip StartButtonClick;
    engine::AudioClip BackButtonClick;
    engine::AudioClip TabClick;
    engine::AudioClip WeaponSkinReveal;
    engine::AudioClip CharacterSkinReveal;

    // The scene's sound player; null without one.
    static ButtonClickManager* Find();

    void Awake() override;

    void ButtonClick() { Play(BtnClick); }
    void PlayBackButtonClick() { Play(BackButtonClick); }
    void PlayStartButtonClick() { Play(StartButtonClick); }
    void PlayTabClick() { Play(TabClick); }
    void PlayWeaponSkinReveal() { Play(WeaponSkinReveal); }
    void PlayCharacterSkinReveal() { Play(CharacterSkinReveal); }

private:
    void Play(const engine::AudioClip& clip);
};
