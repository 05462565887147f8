/*
 * Drives one music source through coroutines that ramp its volume, swap the clip and ramp it
 * again, while voice-overs and the heartbeat use sources of their own. Music changes call EndFade
 * before they touch the source, and those that fade keep their routine in fade_, so two fades do
 * not pull at one volume. The switch to the boss loop waits in its own handle, bossLoop_, which a
 * scene load or a new boss entry cancels. Routines hold the source by Ref and test it again after
 * a wait, because it can be destroyed meanwhile.
 */
#include "framework/audio/AudioManager.h"

#include <algorithm>
#include <numeric>

#include <glm/common.hpp>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "framework/match/kv_EventHandler.h"

using engine::AudioSource;
using engine::Ref;

namespace {

engine::Ref<AudioManager>& Kept() {
    static engine::SessionValue<engine::Ref<AudioManager>> kept{{}};
    return kept.get();
}

float FrameTime() { return engine::Time::unscaledDeltaTime(); }

// One frame of a fade that sets volume = lerp(volume, target, elapsed / duration); true once
// the fade is over (or the source is gone).
bool LerpStep(const Ref<AudioSource>& source, float target, float duration, float& elapsed) {
    AudioSource* s = source.get();
    if (!s) return true;
    elapsed += FrameTime();
    // A zero or negative duration gives t = 1, so the target is reached in a single step.
    const float t = duration > 0.f ? std::min(1.f, elapsed / duration) : 1.f;
    // Mixing starts from the current volume, not the one the fade began with, so the change runs
    // ahead of a straight line: from 1 to 0 over 2 s in 0.5 s frames, t is 0.25, 0.5, 0.75, 1 and
    // the volume 0.75, 0.375, 0.094, 0.
    s->volume = glm::mix(s->volume, target, t);
    return t >= 1.f;
}

} // namespace

AudioManager* AudioManager::Instance() {
    Ref<AudioManager>& kept = Kept();
    if (!kept) kept = Ref<AudioManager>(engine::FindObjectOfType<AudioManager>());
    return kept.get();
}

void AudioManager::Awake() {
    Ref<AudioManager>& kept = Kept();
    // Instance() may have stored this very object before its Awake ran, so only a different kept
    // object marks this one as a copy. A copy leaves with kept_ still false, and OnEnable then
    // skips the boss event for it.
    if (kept && kept.get() != this) {
        Destroy(gameObject());
        return;
    }
    kept = Ref<AudioManager>(this);
    kept_ = true;
    engine::DontDestroyOnLoad(gameObject());
    sceneListener_ = engine::SceneManager::AddSceneLoadedListener([this](engine::Scene&) { OnSceneLoaded(); });
}

void AudioManager::OnEnable() {
    if (kept_) kv_EventHandler::TriggerBossEntry.Add({this, &AudioManager::OnBossEntry});
}

void AudioManager::OnDisable() { kv_EventHandler::TriggerBossEntry.Remove({this, &AudioManager::OnBossEntry}); }

void AudioManager::OnDestroy() {
    // The listener captures this, so it has to be removed before the object is gone; 0 stands for
    // no listener.
    if (sceneListener_) engine::SceneManager::RemoveSceneLoadedListener(sceneListener_);
    sceneListener_ = 0;
}

AudioSource* AudioManager::Channel(size_t index) const {
    return index < audioChannels.size() ? audioChannels[index].get() : nullptr;
}

// A level after the boss's starts with the music free to change again.
void AudioManager::OnSceneLoaded() {
    finalBossActivated = false;
    StopRoutine(bossLoop_);
    bossLoop_ = {};
}

void AudioManager::EndFade() {
    if (fade_.IsRunning()) StopRoutine(fade_);
    fade_ = {};
    volumedown = false;
}

// ---------------------------------------------------------------- music changes

void AudioManager::ChangeMusic(const engine::AudioClip& audioClip, float vol, bool canLoop) {
    if (finalBossActivated) return;
    AudioSource* source = audioSource();
    if (!source) return;
    EndFade();
    // With no clip recorded yet there is nothing to fade out, so the new one starts at the
    // requested volume at once.
    if (!currentPlayingClip) {
        source->Stop();
        source->clip = audioClip;
        source->volume = vol;
        source->loop = canLoop;
        source->Play();
    } else {
        fade_ = StartRoutine(FadeToClip(Ref<AudioSource>(source), audioClip, vol, canLoop));
    }
    currentPlayingClip = source->clip;
}

engine::Routine AudioManager::FadeToClip(Ref<AudioSource> source, engine::AudioClip clip, float vol, bool loop) {
    for (;;) {
        AudioSource* s = source.get();
        if (!s) co_return;
        if (!volumedown) s->volume = std::max(0.f, s->volume - FadeRate * FrameTime());
        if (s->volume <= SwitchVolume) break;
        co_await engine::NextFrame{};
    }
    volumedown = true;
    source->clip = clip;
    source->loop = loop;
    source->Play();
    while (source && source->volume < vol) {
        co_await engine::NextFrame{};
        if (!source) co_return;
        source->volume = std::min(vol, source->volume + FadeRate * FrameTime());
        volumedown = false;
    }
    // A target below the switching volume is reached too.
    if (source) source->volume = vol;
    volumedown = false;
}

void AudioManager::StopCurrentMusic(float lastPlayedTime) {
    // The time is recorded before the fade starts, so the guard in StartCombatMusic counts from it
    // while the fade still runs.
    CombatEndedTime = lastPlayedTime;
    AudioSource* source = audioSource();
    if (!source) return;
    EndFade();
    fade_ = StartRoutine(FadeOutAndPause(Ref<AudioSource>(source)));
}

engine::Routine AudioManager::FadeOutAndPause(Ref<AudioSource> source) {
    for (;;) {
        AudioSource* s = source.get();
        if (!s) co_return;
        s->volume = std::max(0.f, s->volume - FadeRate * FrameTime());
        if (s->volume <= 0.f) break;
        co_await engine::NextFrame{};
    }
    source->Pause();
}

void AudioManager::PlayerVoiceOver(const engine::AudioClip& audioClip, float vol, bool /*canLoop*/) {
    AudioSource* voice = VoiceOverAudioSource.get();
    if (!voice) return;
    voice->Stop();
    voice->clip = audioClip;
    voice->volume = vol;
    voice->loop = false;
    voice->Play();
}

void AudioManager::StartCombatMusic(float startedTime) {
    AudioSource* source = audioSource();
    if (!source) return;
    // A restart is refused within 3 s of the recorded end while Engaged is the recorded clip: with
    // an end at 100, a start at 102 is dropped and one at 103 passes this test.
    const bool justEnded = engine::Time::time() - CombatEndedTime < CombatRestartGuard &&
                           currentPlayingClip.name == Engaged.name;
    if (justEnded || (source->isPlaying() && source->clip == Engaged)) return;
    CombatStartedTime = startedTime;
    // A change still fading would otherwise switch away from the combat music when it ends.
    EndFade();
    source->Stop();
    source->clip = Engaged;
    source->volume = CombatmusicVol;
    source->Play();
    currentPlayingClip = Engaged;
}

// ---------------------------------------------------------------- background sequence

void AudioManager::PlayBackgroundMusic(bool inCombat) {
    if (!isBgmEnabled) return;
    AudioSource* source = audioSource();
    if (!source) return;
    EndFade();
    fade_ = StartRoutine(BackgroundSequence(Ref<AudioSource>(source), inCombat));
}

engine::Routine AudioManager::BackgroundSequence(Ref<AudioSource> source, bool inCombat) {
    const engine::AudioClip clip = inCombat ? Engaged : Exploring;
    const float level = inCombat ? BackgroundCombatVolume : BackgroundExploringVolume;
    // LerpStep also returns true when the source is gone, which ends the loop; hence the check
    // before the source is used again.
    for (float e = 0.f; !LerpStep(source, 0.f, BackgroundFadeTime, e);) co_await engine::NextFrame{};
    if (!source) co_return;
    source->clip = clip;
    source->Play();
    for (float e = 0.f; !LerpStep(source, level, BackgroundFadeTime, e);) co_await engine::NextFrame{};
    if (!inCombat) co_return;
    // The fade-in has already used 2 s of the clip, so a 30 s clip waits 28 s more and the
    // fade-down starts about 30 s after Play. A clip shorter than 2 s waits 0.
    co_await engine::WaitForSecondsRealtime{std::max(0.f, clip.length - BackgroundFadeTime)};
    for (float e = 0.f; !LerpStep(source, 0.f, BackgroundFadeTime, e);) co_await engine::NextFrame{};
    if (!source) co_return;
    source->clip = Engaged2ndPart;
    source->Play();
    for (float e = 0.f; !LerpStep(source, level, BackgroundFadeTime, e);) co_await engine::NextFrame{};
}

void AudioManager::SetBackgroundMusicEnabled(bool enabled) {
    isBgmEnabled = enabled;
    AudioSource* source = audioSource();
    if (!source) return;
    // A fade left running would start a clip again while the music is off.
    EndFade();
    if (enabled)
        source->Play();
    else
        source->Stop();
}

// ---------------------------------------------------------------- boss music

void AudioManager::OnBossEntry() {
    // Set before the source check, so ChangeMusic is blocked until the next scene load even when
    // there is no music channel.
    finalBossActivated = true;
    AudioSource* source = audioSource();
    if (!source) return;
    EndFade();
    StopRoutine(bossLoop_);
    source->Stop();
    source->clip = FinalCombatMusic;
    source->volume = FinalCombatMusicVol;
    // The intro must not loop, since BossLoopAfterIntro swaps in the looping clip once the intro's
    // length has passed.
    source->loop = false;
    source->Play();
    bossLoop_ = StartRoutine(BossLoopAfterIntro(Ref<AudioSource>(source)));
}

engine::Routine AudioManager::BossLoopAfterIntro(Ref<AudioSource> source) {
    co_await engine::WaitForSecondsRealtime{FinalCombatMusic.length};
    if (!source) co_return;
    source->clip = FinalCombatMusicLoop;
    source->volume = FinalCombatMusicLoopVol;
    source->loop = true;
    source->Play();
}

// ---------------------------------------------------------------- heartbeat

void AudioManager::PlayHeartBeatAudio() {
    if (AudioSource* heart = Channel(1); heart && !heart->isPlaying()) heart->Play();
}

void AudioManager::StopHeartBeatAudio() {
    if (AudioSource* heart = Channel(1); heart && heart->isPlaying()) heart->Stop();
}

float AudioManager::GetHeartbeatSpectrumData() {
    AudioSource* heart = Channel(1);
    if (!heart) return 0.f;
    heart->GetSpectrumData(spectrum, 0, engine::FFTWindow::Rectangular);
    return std::accumulate(spectrum.begin(), spectrum.end(), 0.f) / static_cast<float>(spectrum.size());
}
