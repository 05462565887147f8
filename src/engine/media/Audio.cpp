/*
 * Tracks what a source is playing and how far it has got, measured in seconds of the clip. Play,
 * Stop, Pause, UnPause and PlayOneShot record themselves before checking anything, so the call
 * list also holds calls that had no effect. Advance moves the main clip and the one-shots on by
 * the frame time, and enabling or disabling the component adds it to or removes it from the media
 * system, which also holds the listener's volume and pause.
 */
#include "engine/media/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/media/MediaSystem.h"

namespace engine {

// Lengths are summed from float frame times; this much short of the end counts as the end.
constexpr double kEndTolerance = 1e-5;

void AudioSource::Record(CallKind kind, const std::string& clipName, float v) {
    calls_.push_back(Call{kind, clipName, v, Time::time()});
}

void AudioSource::Play() {
    Record(CallKind::Play, clip.name, volume);
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Can not play a disabled audio source");
        return;
    }
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    // Advance skips the main clip in this frame, so it is not charged with time from before it
    // started.
    startFrame_ = Time::frameCount();
}

void AudioSource::Stop() {
    Record(CallKind::Stop, clip.name, volume);
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    Record(CallKind::Pause, clip.name, volume);
    // A source that is not playing does not become paused, so a later UnPause cannot start it.
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    Record(CallKind::UnPause, clip.name, volume);
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
    startFrame_ = Time::frameCount();
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    Record(CallKind::PlayOneShot, oneShot.name, volumeScale);
    // One-shots run in their own list beside the main clip: Pause does not hold them, but Stop and
    // disabling drop them.
    if (oneShot && isActiveAndEnabled()) oneShots_.push_back(OneShot{oneShot, volumeScale, 0.0});
}

void AudioSource::SetTime(float seconds) {
    time_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip.length));
}

float AudioSource::audibleVolume() const {
    if (!playing_ || mute || (AudioListener::pause() && !ignoreListenerPause)) return 0.f;
    return volume * AudioListener::volume();
}

void AudioSource::GetSpectrumData(std::span<float> samples, int /*channel*/, FFTWindow window) const {
    const size_t n = samples.size();
    // n & (n - 1) is zero only for powers of two: 64 & 63 is 0, but 96 & 95 is 64. A rejected span
    // is left unchanged.
    if (n < 64 || n > 8192 || (n & (n - 1)) != 0) {
        Debug::LogError("Length of the spectrum array must be a power of two from 64 to 8192");
        return;
    }
    float gain = 1.f;
    if (window == FFTWindow::Hanning) gain = 0.5f;
    if (window == FFTWindow::Blackman) gain = 0.42f;
    const double length = clip.length;
    // The spectrum is modelled from volume and position, not from the clip's samples. The envelope
    // falls from 1 at the start to about 0.135 halfway and 0.018 at the end.
    const float envelope = length > 0.0 ? static_cast<float>(std::exp(-4.0 * time_ / length)) : 1.f;
    const float level = audibleVolume() * envelope * gain;
    // Falls off with the index: a level of 0.8 gives 0.8, 0.4, 0.267 and so on.
    for (size_t i = 0; i < n; ++i) samples[i] = level / static_cast<float>(i + 1);
}

void AudioSource::OnEnable() {
    MediaSystem::Get().Add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // A switched-off source falls silent; it was not asked to stop, so nothing is recorded.
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    oneShots_.clear();
    MediaSystem::Get().Remove(this);
}

void AudioSource::Advance(float dt) {
    if (AudioListener::pause() && !ignoreListenerPause) return;
    // A negative pitch counts as 0 and holds the position still.
    const double step = static_cast<double>(dt) * std::max(pitch, 0.f);
    for (auto& shot : oneShots_) shot.elapsed += step;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.elapsed >= s.clip.length - kEndTolerance; });
    if (!playing_ || Time::frameCount() == startFrame_) return;
    time_ += step;
    const double length = clip.length;
    if (time_ < length - kEndTolerance) return;
    if (loop && length > 0.0) {
        // Keeps the overshoot so loops do not drift: at length 2, a time of 2.05 becomes 0.05. A
        // time of 1.999995 already counts as the end but fmod leaves it there, so the next line
        // sets it to 0.
        time_ = std::fmod(time_, length);
        if (time_ > length - kEndTolerance) time_ = 0.0;
    } else {
        playing_ = false;
        time_ = 0.0;
    }
}

// Returns a reference, so callers set the volume by assigning to it, and the change reaches every
// source.
float& AudioListener::volume() { return MediaSystem::Get().listenerVolume; }
bool& AudioListener::pause() { return MediaSystem::Get().listenerPause; }

} // namespace engine
