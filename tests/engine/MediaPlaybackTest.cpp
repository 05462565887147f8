// Pins audio and video playback against the game clock and the real clock, and what the
// sources record of the calls made to them.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "engine/media/VideoPlayer.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Plays clips on audio sources and video players while stepping the engine by hand, then checks
// position, state and recorded calls. Both kinds of player advance inside Step, so nothing moves
// between calls to Frames. Audio follows the scaled game time, while video follows the unscaled
// step, which is why tests change the time scale to tell them apart.
class MediaPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Media", 0);
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
    }
    // The component is added to an active object before it has a clip, and the source comes back
    // stopped with no recorded calls. Tests that need play-on-awake build their object inactive
    // instead.
    AudioSource* Source(const AudioClip& clip, bool loop = false) {
        auto* s = Engine::Get().CreateGameObject("Speaker")->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    }
    VideoPlayer* Player(const VideoClip& clip) {
        auto* v = Engine::Get().CreateGameObject("Screen")->AddComponent<VideoPlayer>();
        v->clip = clip;
        return v;
    }
};

// ---------------------------------------------------------------- audio

TEST_F(MediaPlayback, ClipEndsWhenItsTimeRunsOut) {
    AudioSource* s = Source({"Heartbeat", 1.f});
    s->Play();
    // One frame short of the 1 s clip, so the next step is the one that ends it; an ended audio
    // clip rewinds to 0.
    Frames(59);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 59.f / 60.f, 1e-4f);
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(MediaPlayback, TheSpectrumFollowsTheAudibleVolumeAndPulsesOverTheClip) {
    AudioSource* s = Source({"Heartbeat", 1.f}, true);
    // Filled with -1 so that a call which leaves the array alone can be told from one that writes
    // silence.
    std::vector<float> bins(64, -1.f);
    s->GetSpectrumData(bins, 0, FFTWindow::Rectangular);
    EXPECT_EQ(bins, std::vector<float>(64, 0.f)) << "silent while stopped";
    s->volume = 0.5f;
    s->Play();
    Frames(6); // 0.1 s into the clip
    s->GetSpectrumData(bins, 0, FFTWindow::Rectangular);
    EXPECT_GT(bins[0], bins[1]) << "falls with frequency";
    const float early = bins[0];
    // 48 frames in total, 0.8 s into the 1 s clip. The 18 that follow make 66, which is 1.1 s, or
    // 0.1 s into the second pass.
    Frames(42);
    s->GetSpectrumData(bins, 0, FFTWindow::Rectangular);
    EXPECT_LT(bins[0], early) << "decays toward the end of the beat";
    Frames(18); // as far into the next beat as the first reading was
    s->GetSpectrumData(bins, 0, FFTWindow::Rectangular);
    EXPECT_NEAR(bins[0], early, 0.01f);
    EXPECT_LE(bins[0], 0.5f) << "never above the volume";
    // 100 is not a power of two: the call logs an error and leaves the array as it was.
    std::vector<float> odd(100, -1.f);
    s->GetSpectrumData(odd, 0, FFTWindow::Rectangular);
    EXPECT_EQ(odd, std::vector<float>(100, -1.f));
    EXPECT_TRUE(Debug::CapturedContains("power of two", LogType::Error, false));
}

TEST_F(MediaPlayback, LoopingClipWrapsAround) {
    AudioSource* s = Source({"Exploring", 1.f}, true);
    s->Play();
    // 90 frames are 1.5 s, so a 1 s clip has wrapped once and stands at 0.5 s.
    Frames(90);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
}

TEST_F(MediaPlayback, AudioRunsOnGameTime) {
    AudioSource* s = Source({"Engaged", 1.f});
    s->Play();
    Time::SetTimeScale(0.f);
    Frames(120);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    Time::SetTimeScale(0.5f);
    // 60 frames at half speed advance the clip by 0.5 s, not 1 s.
    Frames(60);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    s->pitch = 2.f;
    Frames(30);
    EXPECT_FALSE(s->isPlaying()); // 0.5 s of clip in 0.5 s of real time at half speed, double pitch
}

TEST_F(MediaPlayback, PauseHoldsStopRewinds) {
    AudioSource* s = Source({"VoiceOver", 2.f});
    s->Play();
    Frames(30);
    s->Pause();
    // These frames must not count: the position is still 0.5 s afterwards, and UnPause carries on
    // from there to 1 s. A paused source reports not playing, so isPaused is what tells it from a
    // stopped one.
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    s->UnPause();
    Frames(30);
    EXPECT_NEAR(s->time(), 1.f, 1e-3f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.f);
}

TEST_F(MediaPlayback, OneShotsSoundBesideTheClipAndAreRecorded) {
    AudioSource* s = Source({"Music", 10.f});
    s->volume = 0.8f;
    s->PlayOneShot({"Hit", 0.5f}, 0.7f);
    s->PlayOneShot({"Swoosh", 1.f});
    EXPECT_FALSE(s->isPlaying());
    // Just past the 0.5 s of Hit, which drops off the list, while Swoosh has about half of its 1 s
    // left. One-shots do not make the source itself count as playing.
    Frames(31);
    ASSERT_EQ(s->oneShots().size(), 1u);
    EXPECT_EQ(s->oneShots()[0].clip.name, "Swoosh");
    Frames(30);
    EXPECT_TRUE(s->oneShots().empty());
    s->Play();
    s->Stop();
    std::vector<std::tuple<AudioSource::CallKind, std::string, float>> calls;
    for (const auto& c : s->calls()) calls.emplace_back(c.kind, c.clip, c.volume);
    using K = AudioSource::CallKind;
    // One-shots are recorded with their own volume argument, not multiplied by the source's 0.8;
    // Play and Stop record the source's volume.
    EXPECT_EQ(calls, (std::vector<std::tuple<K, std::string, float>>{
                         {K::PlayOneShot, "Hit", 0.7f}, {K::PlayOneShot, "Swoosh", 1.f}, {K::Play, "Music", 0.8f}, {K::Stop, "Music", 0.8f}}));
}

TEST_F(MediaPlayback, ListenerVolumeAndPause) {
    AudioSource* s = Source({"Music", 10.f});
    s->volume = 0.5f;
    s->Play();
    AudioListener::volume() = 0.4f;
    // Source volume times listener volume: 0.5 * 0.4 = 0.2.
    EXPECT_FLOAT_EQ(s->audibleVolume(), 0.2f);
    s->mute = true;
    EXPECT_FLOAT_EQ(s->audibleVolume(), 0.f);
    // Unmuted again, so that the silence checked below comes from the listener's pause alone.
    s->mute = false;
    AudioSource* ui = Source({"Click", 10.f});
    // Exempt from the listener's pause, so this source gets through 1 s while the other stands
    // still at 0.
    ui->ignoreListenerPause = true;
    ui->Play();
    AudioListener::pause() = true;
    Frames(60);
    EXPECT_FLOAT_EQ(s->audibleVolume(), 0.f);
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    EXPECT_NEAR(ui->time(), 1.f, 1e-3f);
    AudioListener::pause() = false;
    Frames(60);
    EXPECT_NEAR(s->time(), 1.f, 1e-3f);
}

TEST_F(MediaPlayback, PlayOnAwakeAndSwitchingOff) {
    for (bool playOnAwake : {true, false}) {
        GameObject* go = Engine::Get().CreateGameObject("Ambience");
        // Clip and playOnAwake have to be set before activation, which is the moment the source
        // decides whether to start.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = {"River", 5.f};
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        EXPECT_EQ(s->isPlaying(), playOnAwake);
        go->SetActive(false);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->calls().size(), playOnAwake ? 1u : 0u); // falling silent is not a call
    }
    AudioSource* off = Source({"Late", 1.f});
    off->SetEnabled(false);
    // Play on a disabled source is refused with a warning and leaves it stopped.
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    EXPECT_TRUE(Debug::CapturedContains("Can not play a disabled audio source", LogType::Warning, false));
}

// ---------------------------------------------------------------- video

TEST_F(MediaPlayback, VideoEndFiresOnceOnRealTimeWhileGameTimeIsFrozen) {
    VideoPlayer* v = Player({"CS4", 1.f, 30.f});
    int ended = 0;
    v->loopPointReached.AddListener([&](VideoPlayer* p) {
        ++ended;
        EXPECT_EQ(p, v);
    });
    Time::SetTimeScale(0.f);
    v->Play();
    // 59 frames are 0.983 s of real time, and at 30 frames a second that is 29.5, so the frame
    // index is 29.
    Frames(59);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(v->frame(), 29);
    Frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(v->isPlaying());
    // A video that has ended stays at its end, unlike an audio clip, which goes back to 0.
    EXPECT_DOUBLE_EQ(v->time(), 1.0);
    Frames(120);
    EXPECT_EQ(ended, 1);
}

TEST_F(MediaPlayback, LoopingVideoFiresEveryPass) {
    VideoPlayer* v = Player({"Menu", 0.5f, 30.f});
    v->isLooping = true;
    int ended = 0;
    v->loopPointReached.AddListener([&](VideoPlayer*) { ++ended; });
    v->Play();
    // 96 frames are 1.6 s, so passes end at 0.5, 1.0 and 1.5 s. The extra 0.1 s keeps the check
    // clear of a loop point.
    Frames(96);
    EXPECT_EQ(ended, 3);
    EXPECT_TRUE(v->isPlaying());
    // 0.5 s at 30 frames a second.
    EXPECT_EQ(v->frameCount(), 15);
}

TEST_F(MediaPlayback, PrepareCompletesInTheNextUpdate) {
    VideoPlayer* v = Player({"Intro", 3.f, 30.f});
    int prepared = 0;
    v->prepareCompleted.AddListener([&](VideoPlayer*) { ++prepared; });
    v->Prepare();
    EXPECT_FALSE(v->isPrepared());
    Frames(1);
    EXPECT_TRUE(v->isPrepared());
    EXPECT_FALSE(v->isPlaying());
    // Preparing a player that is already prepared does not raise the event a second time.
    v->Prepare();
    Frames(1);
    EXPECT_EQ(prepared, 1);
}

TEST_F(MediaPlayback, VideoPauseResumesStopRewindsAndUnprepares) {
    VideoPlayer* v = Player({"Camp", 2.f, 30.f});
    v->Play();
    Frames(30);
    v->Pause();
    Frames(30);
    EXPECT_NEAR(v->time(), 0.5, 1e-3);
    // There is no separate resume call: Play after Pause goes on from 0.5 s.
    v->Play();
    Frames(30);
    EXPECT_NEAR(v->time(), 1.0, 1e-3);
    v->Stop();
    EXPECT_FALSE(v->isPrepared());
    EXPECT_DOUBLE_EQ(v->time(), 0.0);
    // Changing the clip does not alter earlier entries, since the record holds the clip name as it
    // was at each call.
    v->clip = {"CS2", 1.f, 30.f};
    v->Play();
    Frames(60);
    EXPECT_FALSE(v->isPlaying());
    v->Play(); // after the end: from the start again
    EXPECT_DOUBLE_EQ(v->time(), 0.0);
    std::vector<VideoPlayer::CallKind> kinds;
    std::vector<std::string> clips;
    for (const auto& c : v->calls()) {
        kinds.push_back(c.kind);
        clips.push_back(c.clip);
    }
    using K = VideoPlayer::CallKind;
    // Six calls, six entries: the end of CS2 is not recorded, just as going silent is not for
    // audio.
    EXPECT_EQ(kinds, (std::vector<K>{K::Play, K::Pause, K::Play, K::Stop, K::Play, K::Play}));
    EXPECT_EQ(clips, (std::vector<std::string>{"Camp", "Camp", "Camp", "Camp", "CS2", "CS2"}));
}

} // namespace
