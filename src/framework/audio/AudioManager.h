#pragma once
// The game's music and voice-over player, one instance kept across scene loads (later
// copies destroy themselves): exploration and combat music on channel 0, the low-health
// heartbeat on channel 1, voice-overs on their own source, and the boss music once the boss
// enters. One music fade runs at a time: a new change, a stop or the boss entry ends the one
// running. Fades and waits run on unscaled time, so the final-blow slow motion and a
// cut-scene holding the time scale stretch none of them.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/Component.h"
#include "engine/media/Audio.h"

class AudioManager : public engine::Component {
public:
    engine::AudioClip Engaged;        // combat music
    engine::AudioClip Engaged2ndPart; // combat music continuation
    engine::AudioClip Exploring;
    engine::AudioClip FinalCombatMusic;     // boss intro, played once
    engine::AudioClip FinalCombatMusicLoop; // boss loop
    float CombatmusicVol = 0.3f;
    float FinalCombatMusicVol = 0.3f;
    float FinalCombatMusicLoopVol = 0.3f;
    bool isBgmEnabled = true;
    std::vector<engine::Ref<engine::AudioSource>> audioChannels; // [0] music, [1] heartbeat
    engine::Ref<engine::AudioSource> VoiceOverAudioSource;
    engine::AudioClip currentPlayingClip; // the clip last recorded by a change
    float CombatStartedTime = 0.f, CombatEndedTime = 0.f; // game times
    bool finalBossActivated = false;
    std::array<float, 64> spectrum{};
    bool volumedown = false; // a music change is switching clips

    static constexpr float FadeRate = 0.08f;    // volume per second of music changes and stops
    static constexpr float SwitchVolume = 0.1f; // a change switches clips at or below this volume
    static constexpr float CombatRestartGuard = 3.f;
    static constexpr float BackgroundFadeTime = 2.f;
    static constexpr float BackgroundCombatVolume = 0.5f;
    static constexpr float BackgroundExploringVolume = 1.f;

    // The kept instance; null when no scene holds one.
    static AudioManager* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Ignored once the boss music has started.
    void ChangeMusic(const engine::AudioClip& audioClip, float vol, bool canLoop);
    // Voice-overs never loop, whatever `canLoop` says.
    void PlayerVoiceOver(const engine::AudioClip& audioClip, float vol, bool canLoop);
    void StartCombatMusic(float startedTime);
    void StopCurrentMusic(float lastPlayedTime);
    void PlayBackgroundMusic(bool inCombat);
    void SetBackgroundMusicEnabled(bool enabled);
    bool IsBackgroundMusicEnabled() const { return isBgmEnabled; }
    void PlayHeartBeatAudio();
    void StopHeartBeatAudio();
    // The mean of the heartbeat channel's 64 spectrum bins (rectangular window).
    float GetHeartbeatSpectrumData();

    engine::AudioSource* audioSource() const { return Channel(0); }
    // Null when the designer gave no such channel.
    engine::AudioSource* Channel(size_t index) const;

private:
    void OnBossEntry();
    void OnSceneLoaded();
    void EndFade();
    engine::Routine FadeToClip(engine::Ref<engine::AudioSource> source, engine::AudioClip clip, float vol, bool loop);
    engine::Routine FadeOutAndPause(engine::Ref<engine::AudioSource> source);
    engine::Routine BackgroundSequence(engine::Ref<engine::AudioSource> source, bool inCombat);
    engine::Routine BossLoopAfterIntro(engine::Ref<engine::AudioSource> source);

    engine::RoutineHandle fade_;     // the music change, stop or background sequence running
    engine::RoutineHandle bossLoop_; // the pending switch to the boss loop
    int sceneListener_ = 0;
    bool kept_ = false; // this is the instance kept across loads
};
