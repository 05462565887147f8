#pragma once
// Sound stand-ins: clips are a name and a length; a source plays one clip (and any
// number of one-shots) on game time, so a paused or frozen game holds its sounds where
// they are; the listener holds the master volume and a global pause. Sources keep a
// record of what was asked of them for tests (and a renderer's mixer later).
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name; // empty: no clip
    float length = 0.f; // seconds

    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// Windows of the spectrum analysis, with their coherent gains.
enum class FFTWindow { Rectangular, Hanning, Blackman };

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.f; // 0..1
    float pitch = 1.f;  // playback speed
    bool loop = false;
    float spatialBlend = 0.f; // 0 flat, 1 fully 3D
    bool mute = false;
    bool playOnAwake = true; // plays `clip` whenever the source is enabled
    bool ignoreListenerPause = false;

    // From the start of the clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.f);

    // False again once a clip that does not loop has run its length.
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);
    // What the listener hears of the main clip: volume x master volume, 0 when muted,
    // paused or stopped.
    float audibleVolume() const;
    // The magnitude spectrum of what the source plays now, as a mixer's analyser gives it:
    // `samples` is a power of two from 64 to 8192 bins long (else an error and nothing
    // written). The stand-in plays no samples, so its spectrum is a fixed shape falling with
    // frequency, scaled by the audible volume and by an envelope that decays over the clip
    // (a looping clip pulses once per loop); a silent source gives zeros. Mono: the channel
    // is ignored.
    void GetSpectrumData(std::span<float> samples, int channel, FFTWindow window) const;

    struct OneShot {
        AudioClip clip;
        float volumeScale = 1.f;
        double elapsed = 0.0;
    };
    // One-shots still sounding.
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    enum class CallKind { Play, Stop, Pause, UnPause, PlayOneShot };
    struct Call {
        CallKind kind;
        std::string clip;
        float volume = 1.f; // the source's volume, or a one-shot's scale
        float time = 0.f;   // game time of the call
    };
    const std::vector<Call>& calls() const { return calls_; }

    void OnEnable() override;
    void OnDisable() override;

    // Moves playback on by `dt` seconds of game time (the media system).
    void Advance(float dt);

private:
    void Record(CallKind kind, const std::string& clipName, float v);
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    long startFrame_ = -1; // playback moves from the frame after Play
    std::vector<OneShot> oneShots_;
    std::vector<Call> calls_;
};

// The ears of the scene (on the camera). The master volume and pause are global.
class AudioListener : public Component {
public:
    static float& volume();
    static bool& pause();
};

} // namespace engine
