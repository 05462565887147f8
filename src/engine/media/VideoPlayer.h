#pragma once
// A video stand-in: a clip is a name, a length and a frame rate. Playback runs on real
// (unscaled) time, because cut-scenes hold the game's time scale at 0 while they play
// and must still reach their end. When the time passes the clip's length,
// loopPointReached fires once; a looping player starts over, any other stops there.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Event.h"

namespace engine {

struct VideoClip {
    std::string name; // empty: no clip
    float length = 0.f; // seconds
    float frameRate = 30.f;

    explicit operator bool() const { return !name.empty(); }
    bool operator==(const VideoClip&) const = default;
};

class VideoPlayer : public Component {
public:
    VideoClip clip;
    bool isLooping = false;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*> prepareCompleted;

    // Completes in the next media update, which fires prepareCompleted.
    void Prepare();
    bool isPrepared() const { return prepared_; }
    // Resumes after Pause; otherwise starts the clip from its beginning (prepared at once).
    void Play();
    void Pause();
    // Back to the start, unprepared.
    void Stop();

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    double time() const { return time_; }
    void SetTime(double seconds);
    long frame() const;
    long frameCount() const;
    double length() const { return clip.length; }

    enum class CallKind { Prepare, Play, Pause, Stop };
    struct Call {
        CallKind kind;
        std::string clip;
        float realTime = 0.f; // unscaled time of the call
    };
    const std::vector<Call>& calls() const { return calls_; }

    void OnEnable() override;
    void OnDisable() override;

    // Moves playback on by `unscaledDt` seconds of real time (the media system).
    void Advance(float unscaledDt);

private:
    void Record(CallKind kind);
    bool prepared_ = false;
    bool preparing_ = false;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    long startFrame_ = -1;
    std::string preparedClip_;
    std::vector<Call> calls_;
};

} // namespace engine
