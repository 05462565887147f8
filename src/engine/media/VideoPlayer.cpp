/*
 * Runs a video as a clock: the calls set flags and the position, and Advance moves the position
 * and raises the events. Prepare completes on the next Advance, while Play marks the clip prepared
 * itself. preparedClip_ holds a clip name, so a paused player resumes only if its clip is still
 * the same.
 */
#include "engine/media/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/media/MediaSystem.h"

namespace engine {

constexpr double kEndTolerance = 1e-5;

void VideoPlayer::Record(CallKind kind) { calls_.push_back(Call{kind, clip.name, Time::unscaledTime()}); }

void VideoPlayer::Prepare() {
    Record(CallKind::Prepare);
    if (!clip || (prepared_ && preparedClip_ == clip.name)) return;
    prepared_ = false;
    preparing_ = true;
}

void VideoPlayer::Play() {
    Record(CallKind::Play);
    if (!clip) return;
    if (paused_ && preparedClip_ == clip.name) {
        paused_ = false;
        playing_ = true;
        // Advance skips this frame, so playback does not count time from before the call.
        startFrame_ = Time::frameCount();
        return;
    }
    // A new clip, or the same one again after it ended or stopped: from the start.
    prepared_ = true;
    preparing_ = false;
    preparedClip_ = clip.name;
    paused_ = false;
    playing_ = true;
    time_ = 0.0;
    startFrame_ = Time::frameCount();
}

void VideoPlayer::Pause() {
    Record(CallKind::Pause);
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void VideoPlayer::Stop() {
    Record(CallKind::Stop);
    playing_ = paused_ = prepared_ = preparing_ = false;
    time_ = 0.0;
    preparedClip_.clear();
}

void VideoPlayer::SetTime(double seconds) { time_ = std::clamp(seconds, 0.0, static_cast<double>(clip.length)); }

// The small term stops rounding from losing a frame when the product falls just below a whole
// number.
long VideoPlayer::frame() const { return static_cast<long>(std::floor(time_ * clip.frameRate + 1e-6)); }
long VideoPlayer::frameCount() const { return static_cast<long>(std::floor(clip.length * clip.frameRate + 1e-6)); }

void VideoPlayer::OnEnable() { MediaSystem::Get().Add(this); }

void VideoPlayer::OnDisable() {
    playing_ = paused_ = preparing_ = false;
    MediaSystem::Get().Remove(this);
}

void VideoPlayer::Advance(float unscaledDt) {
    if (preparing_) {
        // Flags are settled before the event, so a handler's Play or Stop takes effect in the
        // checks below.
        preparing_ = false;
        prepared_ = true;
        preparedClip_ = clip.name;
        prepareCompleted.Invoke(this);
    }
    if (!playing_ || Time::frameCount() == startFrame_) return;
    time_ += unscaledDt;
    const double length = clip.length;
    if (time_ < length - kEndTolerance) return;
    if (isLooping && length > 0.0) {
        // With length 10, 10.3 wraps to 0.3. A remainder within the tolerance of the end becomes
        // 0, or the next step would report the same end again.
        time_ = std::fmod(time_, length);
        if (time_ > length - kEndTolerance) time_ = 0.0;
    } else {
        time_ = length;
        playing_ = false;
    }
    // Raised last, so a handler can restart the player without its state being overwritten.
    loopPointReached.Invoke(this);
}

} // namespace engine
