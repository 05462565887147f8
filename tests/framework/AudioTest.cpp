// The music manager's state machine (changes with fades, combat music, stops, boss music,
// heartbeat), the sound triggers, the trigger effect and the river ambience, read from the
// audio sources' own state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MatchTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "framework/audio/AudioTypes.h"
#include "framework/audio/RiverSFXFollow.h"
#include "framework/audio/SFXTriggerActivatedComponent.h"
#include "framework/audio/SoundTriggerController.h"
#include "framework/audio/kv_AudioController.h"
#include "framework/audio/kv_AudioFader.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/spline/RiverSpline.h"
#include "support/MusicRig.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
constexpr float kFrame = 1.f / 60.f;

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        engine::Engine::Get().CreateScene("Level", 1);
        // The rig is built after the reset and inside the new scene. Tests read its sources
        // directly, with rig.music as the manager's channel 0.
        rig = testsupport::MakeMusicRig();
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kFrame);
    }
    // Rounds to the nearest whole number of frames, so 2.1 s is 126 steps; cutting the fraction
    // could lose a frame to float error.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
    // Steps until channel 0 holds `clip`; the seconds it took (or -1).
    float SecondsUntilClip(const AudioClip& clip, float limit) {
        // Looks at the clip before stepping, so a clip that is already in place gives 0. Callers
        // must treat a negative result as a time-out.
        for (int i = 0; i * kFrame < limit; ++i) {
            if (rig.music->clip == clip) return i * kFrame;
            Frames(1);
        }
        return -1.f;
    }
    // Music already running with a recorded clip, as after the first trigger of a level.
    void StartExploring(float vol = 0.3f) {
        // With nothing playing yet the change takes effect at once, so later changes in a test
        // start from a known clip and volume.
        rig.manager->ChangeMusic(rig.manager->Exploring, vol, true);
        Frames(1);
    }

    testsupport::MusicRig rig;
    const AudioClip river{"river", 20.f};
    const AudioClip camp2{"camp2_theme", 50.f};
};

// ---------------------------------------------------------------- music changes

TEST_F(Audio, TheFirstChangePlaysAtOnceAndLaterOnesFadeAtTheirRate) {
    rig.manager->ChangeMusic(rig.manager->Exploring, 0.3f, true);
    EXPECT_EQ(rig.music->clip, rig.manager->Exploring);
    EXPECT_TRUE(rig.music->isPlaying());
    EXPECT_TRUE(rig.music->loop);
    EXPECT_FLOAT_EQ(rig.music->volume, 0.3f);
    EXPECT_EQ(rig.manager->currentPlayingClip, rig.manager->Exploring);

    // The slow motion of a final blow does not stretch the fade: it runs on unscaled time.
    engine::Time::SetTimeScale(0.2f);
    rig.manager->ChangeMusic(camp2, 0.5f, false);
    // After a change, currentPlayingClip keeps the outgoing clip, not the new one. The combat
    // music's start condition reads this field, so the difference matters.
    EXPECT_EQ(rig.manager->currentPlayingClip, rig.manager->Exploring) << "the clip held when the change was made";
    Seconds(1.f);
    // One second at 0.08 takes the volume from 0.3 to 0.22. If the fade ran on scaled time it
    // would still be near 0.28, outside the tolerance.
    EXPECT_NEAR(rig.music->volume, 0.3f - AudioManager::FadeRate, 0.01f);
    EXPECT_EQ(rig.music->clip, rig.manager->Exploring);
    // 0.3 -> 0.1 at 0.08 per second: the switch comes 2.5 s after the change.
    const float switchedAfter = SecondsUntilClip(camp2, 5.f) + 1.f;
    EXPECT_NEAR(switchedAfter, 2.5f, 0.05f);
    EXPECT_TRUE(rig.music->isPlaying());
    EXPECT_FALSE(rig.music->loop);
    // 0.1 -> 0.5 at 0.08 per second: 5 s more.
    Seconds(4.5f);
    EXPECT_NEAR(rig.music->volume, 0.1f + 4.5f * AudioManager::FadeRate, 0.02f);
    // The rise from 0.1 to 0.5 needs 5 s and 5.5 s have now passed, so the volume must have
    // stopped exactly at its target.
    Seconds(1.f);
    EXPECT_FLOAT_EQ(rig.music->volume, 0.5f);
    EXPECT_FALSE(rig.manager->volumedown);
}

TEST_F(Audio, AChangeDuringAFadeEndsItAndItsOwnClipPlays) {
    StartExploring();
    struct Case {
        const char* when;
        float afterFirst; // seconds between the two changes
    } cases[] = {{"while the first fades down", 1.f}, {"while the first fades up", 3.f}};
    for (const Case& c : cases) {
        const AudioClip first{"first", 50.f}, second{"second", 50.f};
        rig.manager->ChangeMusic(first, 0.4f, true);
        Seconds(c.afterFirst);
        rig.manager->ChangeMusic(second, 0.35f, true);
        // The assertion stops the test on a time-out, where the function returns -1, since the
        // checks below make sense only once the second clip is in.
        ASSERT_GE(SecondsUntilClip(second, 6.f), 0.f) << c.when;
        // Long enough for the rise from 0.1 to 0.35, about 3.1 s, and for a leftover fade of the
        // first change to show itself by switching the clip or moving the volume.
        Seconds(6.f);
        EXPECT_EQ(rig.music->clip, second) << c.when << ": the first change's fade no longer switches";
        EXPECT_FLOAT_EQ(rig.music->volume, 0.35f) << c.when << ": the volume does not freeze";
    }
}

TEST_F(Audio, StoppingFadesDownAndPausesAndAChangeEndsTheStop) {
    StartExploring();
    rig.manager->StopCurrentMusic(12.f);
    // The time is stored as it was given, not read from the clock; StartCombatMusic later compares
    // it with the time it is passed.
    EXPECT_FLOAT_EQ(rig.manager->CombatEndedTime, 12.f);
    Seconds(2.f);
    // Two seconds at 0.08 take 0.16 off, leaving 0.14, and the source keeps playing until the
    // volume reaches 0.
    EXPECT_NEAR(rig.music->volume, 0.3f - 2.f * AudioManager::FadeRate, 0.01f);
    EXPECT_TRUE(rig.music->isPlaying());
    Seconds(2.f); // 0.3 at 0.08 per second is gone after 3.75 s
    EXPECT_FLOAT_EQ(rig.music->volume, 0.f);
    EXPECT_TRUE(rig.music->isPaused());

    rig.manager->ChangeMusic(rig.manager->Exploring, 0.3f, true);
    Frames(1);
    rig.manager->StopCurrentMusic(20.f);
    Seconds(1.f);
    // This change comes one second into the stop and has to cancel it. If both fades went on, the
    // stop would reach its end within the 8 s below and pause the new clip.
    rig.manager->ChangeMusic(camp2, 0.3f, true);
    Seconds(8.f);
    EXPECT_EQ(rig.music->clip, camp2);
    EXPECT_TRUE(rig.music->isPlaying()) << "the stop's fade ended: it pauses nothing later";
    EXPECT_FLOAT_EQ(rig.music->volume, 0.3f);
}

TEST_F(Audio, CombatMusicStartsUnlessItJustEndedOrAlreadyPlays) {
    struct Case {
        const char* name;
        bool combatRecorded;  // the recorded clip is the combat clip
        float endedAgo;       // seconds since the combat music was stopped
        bool combatPlaying;   // channel 0 plays the combat clip
        bool starts;
    } cases[] = {
        {"combat ended 1 s ago", true, 1.f, false, false},
        {"combat ended 4 s ago", true, 4.f, false, true},
        {"exploring recorded, combat ended 1 s ago", false, 1.f, false, true},
        {"combat already playing", true, 10.f, true, false},
    };
    // Moves the clock forward, so that the end times of 1 s and 4 s ago lie after the start of the
    // run.
    Seconds(5.f);
    for (const Case& c : cases) {
        const AudioClip& held = c.combatRecorded ? rig.manager->Engaged : rig.manager->Exploring;
        rig.music->Stop();
        rig.music->clip = held;
        // The low volume is the telltale. When the combat clip is already playing, both clip and
        // play state look like a fresh start, and only a volume raised to CombatmusicVol shows
        // that the music was started again.
        rig.music->volume = 0.05f;
        if (c.combatPlaying) rig.music->Play();
        rig.manager->currentPlayingClip = held;
        // The pause after combat applies only when the recorded clip is the combat clip: 1 s is
        // too soon then, 4 s is enough, and with the exploring clip recorded even 1 s does not
        // hold the start back.
        rig.manager->CombatEndedTime = engine::Time::time() - c.endedAgo;
        rig.manager->StartCombatMusic(engine::Time::time());
        const bool started = rig.music->clip == rig.manager->Engaged && rig.music->isPlaying() &&
                             rig.music->volume == rig.manager->CombatmusicVol;
        EXPECT_EQ(started, c.starts) << c.name;
    }
}

TEST_F(Audio, TheBossEntryPlaysTheIntroOnceThenLoopsAndHoldsTheMusic) {
    StartExploring();
    // The manager hears the boss entry through the event hub, and the intro must be in place when
    // Invoke returns, without a fade.
    kv_EventHandler::TriggerBossEntry.Invoke();
    EXPECT_TRUE(rig.manager->finalBossActivated);
    EXPECT_EQ(rig.music->clip, rig.manager->FinalCombatMusic);
    EXPECT_FALSE(rig.music->loop);
    EXPECT_FLOAT_EQ(rig.music->volume, rig.manager->FinalCombatMusicVol);
    // The boss's cut-scene holds the time scale at 0; the intro's wait runs on unscaled time.
    engine::Time::SetTimeScale(0.f);
    rig.manager->ChangeMusic(camp2, 0.5f, true);
    // Checks on both sides of the switch: half a second before the intro's end it still plays, and
    // one second later, half a second past its end, the loop has taken over.
    Seconds(rig.manager->FinalCombatMusic.length - 0.5f);
    EXPECT_EQ(rig.music->clip, rig.manager->FinalCombatMusic) << "a change after the boss entry is ignored";
    Seconds(1.f);
    EXPECT_EQ(rig.music->clip, rig.manager->FinalCombatMusicLoop);
    EXPECT_TRUE(rig.music->loop);
    EXPECT_TRUE(rig.music->isPlaying());
    EXPECT_FLOAT_EQ(rig.music->volume, rig.manager->FinalCombatMusicLoopVol);
}

TEST_F(Audio, ALevelLoadedAfterTheBossFreesTheMusicAndCancelsTheLoopSwitch) {
    matchtest::DataRoot data;
    data.Write("scenes/build.json", R"({"scenes": ["Level_A", "Level_B"]})");
    data.Write("scenes/Level_A.json", R"({"objects": []})");
    data.Write("scenes/Level_B.json", R"({"objects": []})");
    engine::SceneManager::LoadScene("Level_A");
    Frames(1);
    StartExploring();
    kv_EventHandler::TriggerBossEntry.Invoke();
    // The load happens while the wait for the intro's end is still pending on a manager that
    // outlives the scene, so the manager has to cancel that wait itself.
    engine::SceneManager::LoadScene("Level_B");
    Frames(2);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level_B");
    ASSERT_EQ(AudioManager::Instance(), rig.manager) << "the manager survives the load";
    EXPECT_FALSE(rig.manager->finalBossActivated);
    rig.manager->ChangeMusic(camp2, 0.3f, true);
    // The wait goes past the intro's full length, the moment at which a pending switch would
    // replace camp2 with the boss loop.
    Seconds(rig.manager->FinalCombatMusic.length + 4.f);
    EXPECT_EQ(rig.music->clip, camp2) << "music changes work again and no boss loop cuts in";
}

TEST_F(Audio, ALaterCopyDestroysItselfAndTheFirstStays) {
    // Held as a Ref because the component is about to be destroyed: a Ref then reads as null,
    // while a raw pointer would dangle.
    const engine::Ref<AudioManager> copy(testsupport::MakeMusicRig().manager);
    Frames(1);
    EXPECT_FALSE(copy) << "the later copy destroyed itself";
    EXPECT_EQ(AudioManager::Instance(), rig.manager);
    EXPECT_EQ(engine::FindObjectsOfType<AudioManager>().size(), 1u);
    // The destroyed copy must no longer react to this event, and the remaining manager must still
    // do so.
    kv_EventHandler::TriggerBossEntry.Invoke();
    EXPECT_EQ(rig.music->clip, rig.manager->FinalCombatMusic) << "only the kept one hears the hub";
}

TEST_F(Audio, TheBackgroundSequenceFadesInAndGoesOnToTheSecondPartInCombat) {
    rig.music->clip = rig.manager->Exploring;
    rig.music->volume = 0.8f;
    rig.music->Play();
    rig.manager->PlayBackgroundMusic(true);
    // The old clip takes 2 s to fade out and the switch follows; the extra tenth allows for frame
    // rounding. Another 2 s then bring the new clip up to its volume.
    Seconds(2.1f);
    EXPECT_EQ(rig.music->clip, rig.manager->Engaged);
    Seconds(2.f);
    EXPECT_FLOAT_EQ(rig.music->volume, AudioManager::BackgroundCombatVolume);
    // The clip's length less 2 s after the fade-in, it fades out and the second part begins.
    Seconds(rig.manager->Engaged.length - 2.f + 2.2f);
    EXPECT_EQ(rig.music->clip, rig.manager->Engaged2ndPart);
    Seconds(2.1f);
    EXPECT_FLOAT_EQ(rig.music->volume, AudioManager::BackgroundCombatVolume);

    // Switching the music off stops the source at once. The clip stays assigned, which lets the
    // check below show that the next call did not replace it.
    rig.manager->SetBackgroundMusicEnabled(false);
    EXPECT_FALSE(rig.music->isPlaying());
    rig.manager->PlayBackgroundMusic(false);
    Seconds(5.f);
    EXPECT_EQ(rig.music->clip, rig.manager->Engaged2ndPart) << "switched off: no background sequence";
}

TEST_F(Audio, TheHeartbeatPlaysOnceAndItsSpectrumFollowsIt) {
    EXPECT_FLOAT_EQ(rig.manager->GetHeartbeatSpectrumData(), 0.f);
    rig.manager->PlayHeartBeatAudio();
    Seconds(0.3f);
    // No frame is stepped between this reading and the comparison, so the time can differ only if
    // the second call restarted the clip.
    const float time = rig.heart->time();
    rig.manager->PlayHeartBeatAudio();
    EXPECT_FLOAT_EQ(rig.heart->time(), time) << "already playing: not restarted";
    EXPECT_GT(rig.manager->GetHeartbeatSpectrumData(), 0.f);
    rig.manager->StopHeartBeatAudio();
    EXPECT_FALSE(rig.heart->isPlaying());
    // The spectrum reads 0 whenever the heartbeat is silent, before the first play as well as
    // after a stop.
    EXPECT_FLOAT_EQ(rig.manager->GetHeartbeatSpectrumData(), 0.f);
}

// ---------------------------------------------------------------- triggers

class SoundTriggers : public Audio {
protected:
    void SetUp() override {
        Audio::SetUp();
        auto& e = engine::Engine::Get();
        manager = e.CreateGameObject("GameManager")->AddComponent<kv_GameManager>();
        engine::GameObject* player = e.CreateGameObject("Player");
        manager->LocalPlayer = engine::Ref<engine::GameObject>(player);
        engine::GameObject* body = e.CreateGameObject("Body");
        // The collider sits on a child of the player, as the body of a character does, so a
        // trigger has to recognise the local player from a part of it. The stranger has no link to
        // the player.
        body->transform()->SetParent(player->transform());
        playerCollider = body->AddComponent<engine::CapsuleCollider>();
        stranger = e.CreateGameObject("Enemy")->AddComponent<engine::CapsuleCollider>();
    }
    SoundTriggerController* Trigger(const AudioClip& clip, bool voiceOver) {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject("SoundTrigger");
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        auto* trigger = go->AddComponent<SoundTriggerController>();
        trigger->musicClip = clip;
        trigger->IsVoiceOverTrigger = voiceOver;
        trigger->Awake(); // fields set after creation, as a scene file sets them before Awake
        return trigger;
    }
    // Counts the Play calls recorded by the source. A replay of the same clip would not show in
    // its clip or play state, but it does show here.
    int VoicePlays() const {
        int n = 0;
        for (const auto& call : rig.voice->calls()) n += call.kind == AudioSource::CallKind::Play;
        return n;
    }

    kv_GameManager* manager = nullptr;
    engine::Collider* playerCollider = nullptr;
    engine::Collider* stranger = nullptr;
};

TEST_F(SoundTriggers, AVoiceOverPlaysOncePerLife) {
    const AudioClip line{"vo_camp1", 3.f};
    SoundTriggerController* trigger = Trigger(line, true);
    EXPECT_FALSE(trigger->CanLoop) << "voice-overs never loop";
    trigger->OnTriggerEnter(stranger);
    EXPECT_EQ(VoicePlays(), 0) << "only the local player sets it off";
    trigger->OnTriggerEnter(playerCollider);
    EXPECT_EQ(rig.voice->clip, line);
    EXPECT_FALSE(rig.voice->loop);
    // Leaving the trigger must not arm it again; only the spawn event further down does that.
    trigger->OnTriggerExit(playerCollider);
    trigger->OnTriggerEnter(playerCollider);
    EXPECT_EQ(VoicePlays(), 1) << "re-entering before a respawn does nothing";
    kv_EventHandler::PlayerLocalSpawnEvent();
    trigger->OnTriggerEnter(playerCollider);
    EXPECT_EQ(VoicePlays(), 2) << "armed again by the next spawn";
}

TEST_F(SoundTriggers, AMusicTriggerChangesTheMusicUnlessItIsHeldOrTheBossIsIn) {
    SoundTriggerController* exploring = Trigger(rig.manager->Exploring, false);
    exploring->OnTriggerEnter(playerCollider);
    EXPECT_EQ(rig.music->clip, rig.manager->Exploring);
    EXPECT_FLOAT_EQ(rig.music->volume, exploring->Volume);
    // The number of recorded calls is compared later, so a restart of the same clip is caught even
    // though clip and volume would end up equal. The second of waiting would reveal a fade.
    const size_t calls = rig.music->calls().size();
    exploring->OnTriggerEnter(playerCollider);
    Seconds(1.f);
    EXPECT_EQ(rig.music->calls().size(), calls) << "channel 0 already holds the clip";
    EXPECT_FLOAT_EQ(rig.music->volume, exploring->Volume);

    kv_EventHandler::TriggerBossEntry.Invoke();
    Trigger(camp2, false)->OnTriggerEnter(playerCollider);
    // Waits longer than a normal fade and switch would need, so camp2 would be in place by now if
    // the trigger had got through.
    Seconds(8.f);
    EXPECT_NE(rig.music->clip, camp2) << "after the boss entry, music triggers are ignored";
}

TEST_F(SoundTriggers, ATriggerEffectPlaysItsClipOnceOnItsSource) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("Splash");
    auto* source = go->AddComponent<AudioSource>();
    // Keeps the source quiet at the start, so the sound found below can come only from the
    // trigger.
    source->playOnAwake = false;
    auto* sfx = go->AddComponent<SFXTriggerActivatedComponent>();
    sfx->sfxClip = {"splash", 1.f};
    Frames(1); // it takes its source when it starts
    sfx->ActivateOnTrigger();
    // One-shots are listed apart from the source's own clip, which is never set here; the effect
    // has to use its sfxClip at full scale.
    ASSERT_EQ(source->oneShots().size(), 1u);
    EXPECT_EQ(source->oneShots()[0].clip, sfx->sfxClip);
    EXPECT_FLOAT_EQ(source->oneShots()[0].volumeScale, 1.f);
}

// ---------------------------------------------------------------- river

class River : public SoundTriggers {
protected:
    // A river follower with one spline per list of control points, below it in order.
    RiverSFXFollow* MakeRiver(const std::vector<std::vector<glm::vec3>>& splines) {
        auto& e = engine::Engine::Get();
        // Between BeginBuild and EndBuild the objects are put together without waking, so the
        // follower finds its emitter, its source and all splines complete when it starts.
        e.BeginBuild();
        engine::GameObject* root = e.CreateGameObject("River");
        engine::GameObject* emitter = e.CreateGameObject("Emitter");
        emitter->transform()->SetParent(root->transform());
        // The emitter starts well away from the river, so reaching a target proves that it moved,
        // and staying at x = 50 proves that it did not.
        emitter->transform()->SetPosition({50.f, 0.f, 50.f});
        engine::GameObject* speaker = e.CreateGameObject("Speaker");
        speaker->transform()->SetParent(emitter->transform());
        source = speaker->AddComponent<AudioSource>();
        source->clip = river;
        source->loop = true;
        for (size_t i = 0; i < splines.size(); ++i) {
            engine::GameObject* s = e.CreateGameObject("Spline" + std::to_string(i));
            s->transform()->SetParent(root->transform());
            s->transform()->SetPosition({10.f, 0.f, 0.f}); // control points are in the spline's own space
            s->AddComponent<platform::RiverSpline>()->controlPoints = splines[i];
        }
        follow = root->AddComponent<RiverSFXFollow>();
        follow->riverSFXObject = engine::Ref<engine::Transform>(emitter->transform());
        e.EndBuild();
        Frames(1);
        // The spawn event comes after the follower has started, because that event is what makes
        // it pick up the local player.
        kv_EventHandler::PlayerLocalSpawnEvent();
        return follow;
    }
    void PlacePlayer(const glm::vec3& at) { manager->LocalPlayer->transform()->SetPosition(at); }
    glm::vec3 Emitter() const { return follow->riverSFXObject->position(); }

    RiverSFXFollow* follow = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(River, TheEmitterFollowsTheNearestSegmentOfTheJoinedSplines) {
    // Two joined splines share their end point (10, 0, 20 in the world).
    MakeRiver({{{0, 0, 0}, {0, 0, 20}}, {{0, 0, 20}, {20, 0, 40}}});
    // The spline objects stand at x = 10, so the local point (0, 0, 0) becomes (10, 0, 0) in the
    // world. The shared end point appears twice, since the lists are joined without dropping
    // duplicates; the third case below relies on that pair.
    EXPECT_EQ(follow->waypoints,
              (std::vector<glm::vec3>{{10, 0, 0}, {10, 0, 20}, {10, 0, 20}, {30, 0, 40}}));
    EXPECT_FLOAT_EQ(source->volume, 0.35f);
    EXPECT_EQ(follow->playerRef.get(), manager->LocalPlayer->transform());
    struct Case {
        glm::vec3 player;
        glm::vec3 target;
    } cases[] = {
        {{0, 0, 5}, {10, 0, 5}},     // beside the first segment: its projection
        {{15, 0, -10}, {10, 0, 0}},  // before the start: the segment's end
        {{10, 0, 21}, {10, 0, 20}},  // at the shared point: the coinciding pair, no division by zero
    };
    for (const Case& c : cases) {
        PlacePlayer(c.player);
        Seconds(1.1f); // the next once-a-second check
        // For the player at (0, 0, 5) the nearest place lies 5 / 20 = 0.25 along the segment from
        // z = 0 to z = 20, which is (10, 0, 5). At z = -10 the fraction is -0.5 and is held at 0,
        // the segment's start.
        EXPECT_NEAR(glm::distance(follow->closestPointOnPath, c.target), 0.f, 1e-3f) << c.player.x << "," << c.player.z;
        // A division by the zero length of the coinciding pair would show up as not-a-number.
        EXPECT_FALSE(std::isnan(follow->closestPointOnPath.x));
        // The emitter moves gradually, so the closest point is right at the check while the sound
        // needs these seconds to arrive.
        Seconds(10.f);
        EXPECT_NEAR(glm::distance(Emitter(), c.target), 0.f, 0.05f) << "the emitter slides there";
    }
}

TEST_F(River, FewerThanTwoWaypointsStaySilent) {
    // One control point makes one waypoint and no segment, so the follower must neither start the
    // source nor move the emitter from where MakeRiver put it.
    MakeRiver({{{0, 0, 0}}});
    EXPECT_FALSE(source->isPlaying());
    PlacePlayer({0, 0, 5});
    Seconds(3.f);
    EXPECT_FLOAT_EQ(Emitter().x, 50.f) << "nothing to follow";
    EXPECT_FALSE(source->isPlaying());
}

} // namespace

namespace {

// ---------------------------------------------------------------- menu music and fader

class MenuAudio : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // Stored preferences are not part of the engine's state, so they are cleared separately,
        // before the test and again after it, to keep a stored volume from reaching other tests.
        platform::PlayerPrefs::DeleteAll();
        engine::Engine::Get().CreateScene("MainMenu", 1);
    }
    void TearDown() override {
        engine::Engine::Reset();
        platform::PlayerPrefs::DeleteAll();
    }
    void Seconds(float s) {
        // Steps while the elapsed time is below the limit, so a part of a frame is rounded up,
        // unlike the nearest-frame rounding of the level tests.
        for (int i = 0; i * kFrame < s; ++i) engine::Engine::Get().Step(kFrame);
    }
};

TEST_F(MenuAudio, TheMenuMusicFadesUpSlowlyToTheStoredMaximum) {
    // Stored before the component is created, because the controller reads it on being enabled.
    platform::PlayerPrefs::SetFloat("orvo.settings.backvolume", 0.2f);
    auto* controller = engine::Engine::Get().CreateGameObject("AudioController")->AddComponent<kv_AudioController>();
    EXPECT_FLOAT_EQ(controller->MaxBackgroundVolume, 0.2f) << "read when enabled";
    controller->PlayBackground();
    EXPECT_FALSE(controller->isBackgroundPlaying()) << "no clip, no music";
    controller->BackgroundClip = {"music_menu", 140.f};
    controller->PlayBackground();
    ASSERT_NE(controller->backgroundSource.get(), nullptr) << "a source is added when missing";
    EXPECT_TRUE(controller->isBackgroundPlaying());
    EXPECT_TRUE(controller->backgroundSource->loop);
    // Ten seconds at 0.01 per second give 0.1. Fifteen more would give 0.25, so the exact 0.2
    // afterwards shows that the fade stops at the stored maximum.
    Seconds(10.f);
    EXPECT_NEAR(controller->backgroundSource->volume, 0.1f, 0.005f) << "0.01 per second";
    Seconds(15.f);
    EXPECT_FLOAT_EQ(controller->backgroundSource->volume, 0.2f);
    controller->PlayBackground();
    Seconds(1.f);
    // The fade was started again just above and is one second in. Setting the volume must end it,
    // or the 5 s that follow would pull the volume away from 0.7. The value also shows that the
    // earlier maximum of 0.2 does not cap a direct choice.
    controller->BackgroundVolume(0.7f);
    Seconds(5.f);
    EXPECT_FLOAT_EQ(controller->backgroundSource->volume, 0.7f) << "the player's choice ends the fade";
    controller->StopBackground();
    EXPECT_FALSE(controller->isBackgroundPlaying());
}

TEST_F(MenuAudio, TheBankFindsClipsByName) {
    auto* controller = engine::Engine::Get().CreateGameObject("AudioController")->AddComponent<kv_AudioController>();
    // Asking before a bank is assigned gives null, the same answer as for an unknown name, so
    // callers have one case to test for.
    EXPECT_EQ(controller->GetAudioInfo("click"), nullptr);
    auto bank = std::make_shared<kv_AudioBank>();
    // The first entry leaves out its volume and gets the default of 0.9 checked below; the second
    // sets 1 explicitly.
    bank->AudioBank = {{"click", {"ui_click", 0.2f}}, {"reward", {"ui_reward", 1.6f}, 1.f}};
    controller->AudioBank = bank;
    ASSERT_NE(controller->GetAudioInfo("reward"), nullptr);
    EXPECT_EQ(controller->GetAudioInfo("reward")->Clip.name, "ui_reward");
    EXPECT_FLOAT_EQ(controller->GetAudioInfo("click")->Volume, 0.9f);
    EXPECT_EQ(controller->GetAudioInfo("missing"), nullptr);
}

TEST_F(MenuAudio, AFaderOfTwoSecondsFollowsItsCurveToTheTarget) {
    auto& e = engine::Engine::Get();
    e.BeginBuild(); // fields before OnEnable, as a scene file sets them
    engine::GameObject* go = e.CreateGameObject("Speaker");
    auto* source = go->AddComponent<AudioSource>();
    source->clip = {"ambience", 60.f};
    source->playOnAwake = false;
    source->volume = 0.8f;
    auto* fader = go->AddComponent<kv_AudioFader>();
    fader->FadeDutation = 2.f;
    fader->Delay = 0.5f;
    fader->FadeInCurve = {{0.f, 0.f}, {0.5f, 0.25f}, {1.f, 1.f}}; // slow, then fast
    e.EndBuild();
    // The fader silences the source as soon as it is enabled. The 0.8 set above is neither the
    // starting volume nor the target: the fade runs from 0 to 1.
    EXPECT_FLOAT_EQ(source->volume, 0.f);
    Seconds(0.4f);
    EXPECT_FALSE(source->isPlaying()) << "waits its delay";
    // In total 1.5 s have passed, 0.5 of them delay, so the 2 s fade is at place 0.5, where the
    // curve holds 0.25 and not the 0.5 of a straight line.
    Seconds(1.1f); // 1 s into the fade: halfway along the curve
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->volume, 0.25f, 0.02f);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(source->volume, 1.f);
    // Between two keys the value is interpolated in a straight line: 0.75 lies halfway from 0.5 to
    // 1, so the result is halfway from 0.25 to 1, which is 0.625.
    EXPECT_FLOAT_EQ(fader->EvaluateCurve(0.75f), 0.625f);
}

} // namespace
