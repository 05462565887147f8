/*
 * Runs one looping music source whose volume climbs frame by frame in a routine. OnEnable loads
 * the ceiling that PlayBackground hands to FadeUp, so a saved setting counts only for fades begun
 * after it. PlayBackground, StopBackground and BackgroundVolume each stop the routine held in
 * fade_ first, so a single fade at most writes the volume.
 */
#include "framework/audio/kv_AudioController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/prefs/PlayerPrefs.h"

kv_AudioController* kv_AudioController::Instance() {
    static engine::SessionValue<engine::Ref<kv_AudioController>> instance{{}};
    auto& ref = instance.get();
    // Searches again whenever the cached reference is empty, so a controller found earlier is not
    // looked up on each call.
    if (!ref) ref = engine::Ref<kv_AudioController>(engine::FindObjectOfType<kv_AudioController>());
    return ref.get();
}

void kv_AudioController::OnEnable() {
    // The field's own value is the fallback when no setting is stored.
    MaxBackgroundVolume = platform::PlayerPrefs::GetFloat(PropertiesKeys::BackgroundVolume, MaxBackgroundVolume);
}

void kv_AudioController::PlayBackground() {
    if (!BackgroundClip) return;
    if (!backgroundSource) {
        engine::AudioSource* made = gameObject()->GetComponent<engine::AudioSource>();
        if (!made) {
            made = gameObject()->AddComponent<engine::AudioSource>();
            made->Stop(); // a new source would play on its own when it wakes
        }
        backgroundSource = engine::Ref<engine::AudioSource>(made);
    }
    engine::AudioSource* source = backgroundSource.get();
    source->clip = BackgroundClip;
    source->volume = 0.f;
    source->playOnAwake = false;
    source->loop = true;
    source->Play();
    // Without this, a second call would leave two fades adding to the same source, doubling the
    // rate.
    StopRoutine(fade_);
    fade_ = StartRoutine(FadeUp(backgroundSource, MaxBackgroundVolume));
}

engine::Routine kv_AudioController::FadeUp(engine::Ref<engine::AudioSource> source, float target) {
    // At 0.01 per second a target of 0.5 takes about 50 seconds. Unscaled time keeps the rise
    // independent of the game's time scale, and a target of 0 ends the loop at once.
    while (source && source->volume < target) {
        co_await engine::NextFrame{};
        // The source may have been destroyed during the wait, so it is tested again before use.
        if (!source) co_return;
        source->volume = std::min(target, source->volume + FadeUpRate * engine::Time::unscaledDeltaTime());
    }
}

void kv_AudioController::StopBackground() {
    StopRoutine(fade_);
    if (engine::AudioSource* source = backgroundSource.get()) source->Stop();
}

void kv_AudioController::BackgroundVolume(float volume) {
    engine::AudioSource* source = backgroundSource.get();
    if (!source) return;
    StopRoutine(fade_);
    source->volume = volume;
}

bool kv_AudioController::isBackgroundPlaying() const {
    const engine::AudioSource* source = backgroundSource.get();
    return source && source->isPlaying();
}

const AudioInfo* kv_AudioController::GetAudioInfo(const std::string& name) const {
    if (!AudioBank) return nullptr;
    const auto& bank = AudioBank->AudioBank;
    const auto it = std::find_if(bank.begin(), bank.end(), [&name](const AudioInfo& info) { return info.Name == name; });
    // Points into the bank's own vector, so it is valid only while that bank lives. With duplicate
    // names the first entry wins.
    return it == bank.end() ? nullptr : &*it;
}
