#pragma once
// The menu scene's background music (the kit's audio controller) and its bank of named
// clips. The music fades up slowly to its maximum, which the player's background-volume
// setting gives.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/media/Audio.h"
#include "framework/audio/kv_AudioBank.h"

class kv_AudioController : public engine::Component {
public:
    std::shared_ptr<const kv_AudioBank> AudioBank;
    engine::AudioClip BackgroundClip;
    float MaxBackgroundVolume = 0.5f;
    engine::Ref<engine::AudioSource> backgroundSource; // added to its object when missing

    static constexpr float FadeUpRate = 0.01f; // volume per second

    // The controller of the loaded scenes; null when none holds one.
    static kv_AudioController* Instance();

    void OnEnable() override;

    void PlayBackground();
    void StopBackground();
    // The player's choice; it also ends a fade still rising.
    void BackgroundVolume(float volume);
    bool isBackgroundPlaying() const;
    // Null when the bank has no entry of that name.
    const AudioInfo* GetAudioInfo(const std::string& name) const;

private:
    engine::Routine FadeUp(engine::Ref<engine::AudioSource> source, float target);
    engine::RoutineHandle fade_;
};
